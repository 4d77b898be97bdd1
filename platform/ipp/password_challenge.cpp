// How a request answers a server that asks for a password.

#include "platform/ipp/password_challenge.h"

#include "text/safe_text.h"

#include <QByteArray>
#include <QList>

namespace ipp {
namespace {

constexpr int kPasswordAttempts = 3;

// Whether a WWW-Authenticate value offers a scheme, named in lower case (schemes and their
// parameters are separated by commas; a scheme name stands first or after a comma).
bool Offers(const QByteArray& challenge, const QByteArray& scheme) {
  for (const QByteArray& part : challenge.split(','))
    if (part.trimmed().toLower() == scheme || part.trimmed().toLower().startsWith(scheme + ' ')) return true;
  return false;
}

bool OffersBasic(const QByteArray& challenge) { return Offers(challenge, "basic"); }

bool OnThisMachine(http_t* http) { return httpAddrLocalhost(httpGetAddress(http)) != 0; }

// Makes the connection again for credentials: Basic credentials are the password itself, so to
// another machine they go encrypted, and so they do to a server that only its announcement named
// (any program on this machine may announce one).
bool ReconnectForCredentials(ExchangeState& exchange, ChallengedConnection& connection,
                             const PasswordSources& sources) {
  if (connection.Reconnect(sources.announced || !OnThisMachine(connection.Http()))) return true;
  if (exchange.ending == Ending::NotEncrypted)
    exchange.ending = sources.announced ? Ending::PasswordNotEncryptedToAnnounced : Ending::PasswordNotEncrypted;
  return false;
}

// The password kept for reading, when the request may send it and has not: at most once a request.
std::optional<ReadCredentials::Given> KeptToSend(ExchangeState& exchange, const PasswordSources& sources) {
  if (!exchange.reading || exchange.sentKept || !sources.kept) return std::nullopt;
  std::optional<ReadCredentials::Given> kept = sources.kept->Get();
  if (kept) exchange.sentKept = true;
  return kept;
}

void SetKept(ExchangeState& exchange, ChallengedConnection& connection, const PasswordSources& sources,
             ReadCredentials::Given& kept) {
  exchange.offeredUser = kept.user;
  exchange.keptSent = kept.basic;
  httpSetAuthString(connection.Http(), "Basic", kept.basic.constData());
  Wipe(kept.basic);
  connection.AllowAnswer(sources.checkSeconds);
}

// Sends the kept password for reading after a challenge: none when there is none to send, false
// when the connection for it could not be made.
std::optional<bool> SendKept(ExchangeState& exchange, ChallengedConnection& connection,
                             const PasswordSources& sources) {
  std::optional<ReadCredentials::Given> kept = KeptToSend(exchange, sources);
  if (!kept) return std::nullopt;
  if (!ReconnectForCredentials(exchange, connection, sources)) {
    Wipe(kept->basic);
    return false;
  }
  SetKept(exchange, connection, sources, *kept);
  return true;
}

// libcups' own proof of who the user is, on a server of this machine named by the user: the
// local socket's credentials (PeerCred) or the server's local certificate, which the CUPS tools
// send without asking anything. Tried once a request; false when libcups has none to give, and then
// it has asked the password callback, which gives none.
bool SendLocalProof(ExchangeState& exchange, ChallengedConnection& connection, const PasswordSources& sources,
                    const QByteArray& challenge) {
  if (exchange.localTried || sources.announced || !OnThisMachine(connection.Http())) return false;
  exchange.localTried = true;
  http_t* http = connection.Http();
  if (cupsDoAuthentication(http, "POST", sources.resource) != 0) return false;
  const QByteArray scheme = QByteArray(httpGetAuthString(http)).split(' ').value(0);
  if (scheme != "PeerCred" && scheme != "Local") {
    httpSetAuthString(http, nullptr, nullptr);
    return false;
  }
  // Sent again on a new connection, as a password is: the server may have stopped reading.
  const QByteArray proof(httpGetAuthString(http));
  if (!connection.Reconnect(false)) return false;
  const qsizetype blank = proof.indexOf(' ');
  httpSetAuthString(http, scheme.constData(), blank < 0 ? nullptr : proof.constData() + blank + 1);
  exchange.localSent = true;
  exchange.localChallenge = challenge;
  return true;
}

// A ticket is no password: libcups sends it as Kerberos wants, to whichever machine, once a
// request. It makes none for a server named by its address or on this machine.
bool AnswerWithTicket(ExchangeState& exchange, ChallengedConnection& connection, const PasswordSources& sources) {
  if (exchange.ticketSent) {
    exchange.ending = Ending::TicketRefused;
    return false;
  }
  exchange.ticketSent = true;
  if (!connection.Reconnect(false)) return false;
  const bool made = cupsDoAuthentication(connection.Http(), "POST", sources.resource) == 0;
  const char* answer = made ? httpGetAuthString(connection.Http()) : nullptr;
  if (!answer || !*answer) {
    exchange.ending = Ending::NoTicket;
    return false;
  }
  connection.AllowAnswer(sources.checkSeconds);
  return true;
}

}  // namespace

bool CarriesCredentials(ipp_t* request) { return ippFindAttribute(request, "auth-info", IPP_TAG_ZERO) != nullptr; }

bool FitForCredentials(http_t* http, bool announced) {
  return httpIsEncrypted(http) || (!announced && OnThisMachine(http));
}

void OfferKept(ExchangeState& exchange, ChallengedConnection& connection, const PasswordSources& sources) {
  if (!FitForCredentials(connection.Http(), sources.announced)) return;
  if (std::optional<ReadCredentials::Given> kept = KeptToSend(exchange, sources))
    SetKept(exchange, connection, sources, *kept);
}

bool IsRead(ipp_op_t operation) {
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

bool AnswerChallenge(ExchangeState& exchange, ChallengedConnection& connection, const PasswordSources& sources) {
  QByteArray challenge(httpGetField(connection.Http(), HTTP_FIELD_WWW_AUTHENTICATE));
  // A server that refused the local proof (403) names no way of its own: the one it first asked for
  // holds.
  if (challenge.isEmpty()) challenge = exchange.localChallenge;
  if (SendLocalProof(exchange, connection, sources, challenge)) return true;
  if (!OffersBasic(challenge) && Offers(challenge, "negotiate")) return AnswerWithTicket(exchange, connection, sources);
  if (exchange.sentKept && !exchange.keptSent.isEmpty()) {
    // The kept password no longer does: it is not sent again.
    sources.kept->Forget(exchange.keptSent);
    Wipe(exchange.keptSent);
    if (!exchange.mayAsk) {
      exchange.ending = Ending::KeptRefused;
      return false;
    }
  }
  if (OffersBasic(challenge))
    if (const std::optional<bool> sent = SendKept(exchange, connection, sources)) return *sent;
  if (!exchange.mayAsk) {
    exchange.ending = Ending::NotAsked;
    return false;
  }
  if (!OffersBasic(challenge)) {
    exchange.ending = Ending::UnknownScheme;
    exchange.failure = challenge.isEmpty() ? QStringLiteral("it names no way")
                                           : text::SafeText(QString::fromUtf8(challenge.left(200)));
    return false;
  }
  if (exchange.passwordAttempts == kPasswordAttempts) {
    exchange.ending = Ending::Refused;
    return false;
  }
  // The request goes again on a new connection: the server may have stopped reading the refused
  // one halfway.
  if (!ReconnectForCredentials(exchange, connection, sources)) return false;
  ++exchange.passwordAttempts;
  connection.AwaitUser();
  const network::PasswordRequest question{QString::fromStdString(exchange.offeredUser), sources.tree,
                                          exchange.passwordAttempts};
  std::optional<network::PasswordAnswer> answer = sources.asker ? sources.asker(question)
                                                                : network::AskPassword(question);
  if (!answer) {
    exchange.ending = Ending::Cancelled;
    return false;
  }
  exchange.offeredUser = answer->user.toStdString();
  QByteArray pair = answer->user.toUtf8() + ':' + answer->password.toUtf8();
  QByteArray credentials = pair.toBase64();
  httpSetAuthString(connection.Http(), "Basic", credentials.constData());
  if (exchange.reading && sources.kept) exchange.given = ReadCredentials::Given{exchange.offeredUser, credentials};
  Wipe(pair);
  Wipe(credentials);
  Wipe(answer->password);
  connection.AllowAnswer(sources.checkSeconds);
  return true;
}

}  // namespace ipp
