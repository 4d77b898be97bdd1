// How an IppConnection holds to what its server's certificate is trusted for.

#include "platform/ipp/ipp_connection.h"

namespace ipp {
namespace {

// The certificates the server presented in the connection's handshake, its own first.
CertificateChain ChainOf(http_t* http) {
  CertificateChain chain;
  cups_array_t* credentials = nullptr;
  if (httpCopyCredentials(http, &credentials) != 0 || !credentials) return chain;
  for (auto* credential = static_cast<http_credential_t*>(cupsArrayFirst(credentials)); credential;
       credential = static_cast<http_credential_t*>(cupsArrayNext(credentials)))
    chain << QByteArray(static_cast<const char*>(credential->data), static_cast<qsizetype>(credential->datalen));
  httpFreeCredentials(credentials);
  return chain;
}

}  // namespace

// libcups takes any certificate: each handshake's is checked here, before anything (a password
// above all) goes over the connection.
bool IppConnection::TrustHeld() {
  if (!http_ || !httpIsEncrypted(http_)) return true;
  const CertificateChain chain = ChainOf(http_);
  if (chain.isEmpty()) {
    exchange_->ending = Ending::Untrusted;
    exchange_->failure = QStringLiteral("The print server %1 presented no certificate.").arg(address_.tree);
    return false;
  }
  std::optional<network::TrustQuestion> refused = trust_->Check(chain);
  if (refused && waiter_ == Waiter::Window)
    if (const std::optional<network::TrustQuestion> question = trust_->TakeQuestion()) {
      Unguard();  // the time the user takes is not the server's
      const bool trusted = trustAsker_ ? trustAsker_(*question) : network::AskTrust(*question);
      trust_->Answer(*question, trusted);
      AllowAnswer(exchange_->allowedSeconds);
      if (trusted && *question == *refused) refused.reset();
    }
  if (!refused) return true;
  exchange_->ending = Ending::Untrusted;
  exchange_->failure = trust_->Refusal();
  return false;
}

}  // namespace ipp
