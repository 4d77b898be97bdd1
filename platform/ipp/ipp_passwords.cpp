// How an IppConnection answers a server that asks for a password.

#include "platform/ipp/ipp_connection.h"

#include "platform/network/password_prompt.h"
#include "text/safe_text.h"

#include <QByteArray>

namespace ipp {
namespace {

constexpr int kPasswordAttempts = 3;

// Whether a WWW-Authenticate value offers the Basic scheme (schemes and their parameters are
// separated by commas; a scheme name stands first or after a comma).
bool OffersBasic(const QByteArray& challenge) {
  for (const QByteArray& part : challenge.split(','))
    if (part.trimmed().toLower() == "basic" || part.trimmed().toLower().startsWith("basic ")) return true;
  return false;
}

// Overwrites a secret before its memory is given back.
void Wipe(QByteArray& secret) {
  secret.fill('\0');
  secret.clear();
}

void Wipe(QString& secret) {
  secret.fill(QChar(u'\0'));
  secret.clear();
}

}  // namespace

void ReadCredentials::Keep(Given given) {
  const std::lock_guard lock(mutex_);
  if (given_) Wipe(given_->basic);
  given_ = std::move(given);
}

std::optional<ReadCredentials::Given> ReadCredentials::Get() {
  const std::lock_guard lock(mutex_);
  return given_;
}

void ReadCredentials::Forget(const QByteArray& basic) {
  const std::lock_guard lock(mutex_);
  if (!given_ || given_->basic != basic) return;
  Wipe(given_->basic);
  given_.reset();
}

// What a read asks of a server; everything else is a command, for which a password is asked each
// time.
bool IppConnection::IsRead(ipp_op_t operation) {
  switch (operation) {
    case IPP_OP_GET_JOBS:
    case IPP_OP_GET_JOB_ATTRIBUTES:
    case IPP_OP_GET_PRINTER_ATTRIBUTES:
    case IPP_OP_GET_PRINTERS:
    case IPP_OP_CUPS_GET_PRINTERS:
    case IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS:
    case IPP_OP_GET_NOTIFICATIONS:
    case IPP_OP_RENEW_SUBSCRIPTION:
    case IPP_OP_CANCEL_SUBSCRIPTION: return true;
    default: return false;
  }
}

std::optional<bool> IppConnection::SendKeptCredentials() {
  if (!reading_ || sentKept_ || !credentials_) return std::nullopt;
  std::optional<ReadCredentials::Given> kept = credentials_->Get();
  if (!kept) return std::nullopt;
  sentKept_ = true;
  if (!Reconnect(!OnThisMachine())) {
    if (ending_ == Ending::NotEncrypted) ending_ = Ending::PasswordNotEncrypted;
    Wipe(kept->basic);
    return false;
  }
  offeredUser_ = kept->user;
  keptSent_ = kept->basic;
  httpSetAuthString(http_, "Basic", kept->basic.constData());
  Wipe(kept->basic);
  AllowAnswer(deadlines_.passwordCheckSeconds);
  return true;
}

// libcups would answer a challenge itself: it sends each password twice (once more after the
// server refused it) and keeps it for the connection's later requests. It is told that there is
// none, and the challenge is answered by AnswerChallenge instead.
const char* IppConnection::OnPassword(const char*, http_t*, const char*, const char*, void* self) {
  static_cast<IppConnection*>(self)->challenged_ = true;
  return nullptr;
}

bool IppConnection::OnThisMachine() { return httpAddrLocalhost(httpGetAddress(http_)) != 0; }

bool IppConnection::AnswerChallenge() {
  const QByteArray challenge(httpGetField(http_, HTTP_FIELD_WWW_AUTHENTICATE));
  if (sentKept_ && !keptSent_.isEmpty()) {
    // The kept password no longer does: it is not sent again.
    credentials_->Forget(keptSent_);
    Wipe(keptSent_);
    if (!mayAsk_) {
      ending_ = Ending::KeptRefused;
      return false;
    }
  }
  if (OffersBasic(challenge))
    if (const std::optional<bool> sent = SendKeptCredentials()) return *sent;
  if (!mayAsk_) {
    ending_ = Ending::NotAsked;
    return false;
  }
  if (!OffersBasic(challenge)) {
    ending_ = Ending::UnknownScheme;
    failure_ = challenge.isEmpty() ? QStringLiteral("it names no way") : text::SafeText(QString::fromUtf8(challenge.left(200)));
    return false;
  }
  if (passwordAttempts_ == kPasswordAttempts) {
    ending_ = Ending::Refused;
    return false;
  }
  // The request goes again on a new connection: the server may have stopped reading the refused
  // one halfway. Basic credentials are the password itself: to another machine they go encrypted.
  if (!Reconnect(!OnThisMachine())) {
    if (ending_ == Ending::NotEncrypted) ending_ = Ending::PasswordNotEncrypted;
    return false;
  }
  ++passwordAttempts_;
  Unguard();  // the time the user takes is not the server's
  const network::PasswordRequest question{QString::fromStdString(offeredUser_), address_.tree, passwordAttempts_};
  std::optional<network::PasswordAnswer> answer = asker_ ? asker_(question) : network::AskPassword(question);
  if (!answer) {
    ending_ = Ending::Cancelled;
    return false;
  }
  offeredUser_ = answer->user.toStdString();
  QByteArray pair = answer->user.toUtf8() + ':' + answer->password.toUtf8();
  QByteArray credentials = pair.toBase64();
  httpSetAuthString(http_, "Basic", credentials.constData());
  if (reading_ && credentials_) given_ = ReadCredentials::Given{offeredUser_, credentials};
  Wipe(pair);
  Wipe(credentials);
  Wipe(answer->password);
  AllowAnswer(deadlines_.passwordCheckSeconds);
  return true;
}

void IppConnection::ForgetCredentials() {
  if (http_) httpSetAuthString(http_, nullptr, nullptr);
  Wipe(keptSent_);
}

}  // namespace ipp
