/*
 * Puts the state of jobs and queues into words and picks the tone of a queue's text, working only
 * from its arguments and keeping nothing between calls. Texts are gathered as lists of parts and
 * joined with commas, so an unknown part leaves no stray separator. QueueReasonPhrases gives its
 * phrases as a list of the kind QueueNodeDescription takes.
 */
#include "monitor/node_descriptions.h"

#include "platform/network/job_status.h"
#include "platform/network/state_reasons.h"

#include <algorithm>

QString JobNodeDescription(const QString& status, const QString& statusWord) {
  if (!statusWord.isEmpty()) return statusWord;
  switch (network::StateOfStatus(status)) {
    case network::JobState::Printing: return QStringLiteral("printing");
    case network::JobState::Ready: return QStringLiteral("ready");
    case network::JobState::Held: return QStringLiteral("held");
    case network::JobState::Other: break;
  }
  return status;
}

QString JobProgressText(const network::Job& job) {
  if (network::StateOfStatus(job.details->status) != network::JobState::Printing) return {};
  const network::JobDetails& details = *job.details;
  QStringList parts;
  // With 3 pages done and a total of 0, this gives "page 3".
  if (details.impressionsCompleted > 0) {
    parts << (details.impressions > 0
                  ? QStringLiteral("page %1 of %2").arg(details.impressionsCompleted).arg(details.impressions)
                  : QStringLiteral("page %1").arg(details.impressionsCompleted));
  }
  if (details.mediaProgress > 0) parts << QStringLiteral("%1% done").arg(details.mediaProgress);
  // Trimming only tests for a blank message; the text is added with its own spaces.
  if (!details.printerMessage.trimmed().isEmpty()) parts << details.printerMessage;
  return parts.join(QStringLiteral(", "));
}

QStringList QueueReasonPhrases(const network::QueueState& state) {
  QStringList phrases;
  for (const network::Reason& reason : network::PrinterReasons(state)) phrases << reason.phrase;
  for (const network::Supply& supply : state.supplies)
    if (network::SupplyLow(supply)) phrases << network::SupplyPhrase(supply);
  return phrases;
}

ui::Tone QueueTone(const network::QueueState& state) {
  ui::Tone tone = ui::Tone::Plain;
  for (const network::Reason& reason : network::PrinterReasons(state)) {
    // An error settles the tone at once, while a warning must wait, as a later reason may be an
    // error.
    if (reason.severity == network::Severity::Error) return ui::Tone::Error;
    if (reason.severity == network::Severity::Warning) tone = ui::Tone::Warning;
  }
  // Errors have already returned, so a low supply can only raise plain to warning.
  const auto low = std::any_of(state.supplies.begin(), state.supplies.end(), network::SupplyLow);
  return low ? ui::Tone::Warning : tone;
}

QString QueueNodeDescription(bool paused, bool acceptsJobs, const QStringList& reasons, int jobs) {
  QStringList parts;
  if (paused) parts << QStringLiteral("paused");
  if (!acceptsJobs) parts << QStringLiteral("closed to new jobs");
  parts << reasons;
  // One of these branches runs for every count, so the description is never empty.
  if (jobs == 0) parts << QStringLiteral("no jobs");
  else if (jobs == 1) parts << QStringLiteral("1 job");
  else parts << QStringLiteral("%1 jobs").arg(jobs);
  return parts.join(QStringLiteral(", "));
}
