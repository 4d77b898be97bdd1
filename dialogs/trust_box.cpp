/*
 * Composes the question from the change, the certificate kept, if there is one, and the one
 * presented, then asks it in a Yes/No box.
 */
#include "dialogs/trust_box.h"

#include "platform/ui/message_boxes.h"
#include "text/shown_text.h"

namespace {

// The day in UTC, whatever the local zone: 00:30 at UTC+2 gives the day before.
QString Day(const QDateTime& time) { return time.toUTC().date().toString(Qt::ISODate); }

QString Described(const QString& which, const network::CertificateFacts& facts) {
  // One arg() call fills all four places in a single pass, so a "%" in a value is never taken for
  // a place.
  return QStringLiteral("%1: SHA-256 %2\nvalid from %3 to %4")
      .arg(which, facts.fingerprint, Day(facts.validFrom), Day(facts.validUntil));
}

QString TrustQuestionText(const network::TrustQuestion& question) {
  QString text = text::ShownLine(question.change) + QStringLiteral("\n\n");
  if (question.kept) text += Described(QStringLiteral("Trusted until now"), *question.kept) + QStringLiteral("\n\n");
  text += Described(question.kept ? QStringLiteral("Presented now") : QStringLiteral("Presented"), question.presented);
  text += QStringLiteral(
      "\n\nSomeone may be posing as the server, or it was given a new certificate. Until you trust the "
      "one it presents, nothing is sent to the server and its queues cannot be read.\n\nTrust the new "
      "certificate?");
  return text;
}

}  // namespace

bool AskTrustInBox(const network::TrustQuestion& question) {
  // Any answer but Yes leaves the certificate untrusted.
  return ui::MessageBox(TrustQuestionText(question), QStringLiteral("Spoolwarden: Certificate"), ui::Icon::Warning,
                        ui::Buttons::YesNo) == ui::Answer::Yes;
}
