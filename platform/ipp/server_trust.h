#pragma once

#include "platform/ipp/server_list.h"
#include "platform/network/trust_prompt.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace ipp {

// A certificate chain as a server presented it in a handshake: the server's own certificate first,
// each in DER form.
using CertificateChain = QList<QByteArray>;

// Whether what one print server presents on an encrypted connection may be spoken to; shared by
// every connection to that server, on any thread.
//
// A certificate is trusted when a trusted authority of the system signed it for the server's name
// (the host the user configured, or the one its announcement named),
// or when it is the one kept for the server (whatever its dates). A server with none kept has a
// certificate that is valid now and made out for its name kept on first use, in libcups' store of
// the user's (~/.cups/ssl, one file per server and port). Anything else (a certificate other than
// the one kept, however long it is valid, or one expired, not yet valid or made out for another
// name) is refused: every request to the server waits until the user has been asked once whether
// to trust the new certificate, and stays refused for the rest of the run when the user says no.
class ServerTrust {
 public:
  // The trust of the server at `address`, shared by all who reach that server while any holds it.
  static std::shared_ptr<ServerTrust> Of(const ServerAddress& address);
  // Kept certificates live in `store`; none: only for the run.
  ServerTrust(ServerAddress address, QString store);
  // libcups' store of certificates for the user: ~/.cups/ssl; empty without a home folder.
  static QString UserStore();

  // After a handshake: none when `chain` is trusted; otherwise what the user is to be asked.
  std::optional<network::TrustQuestion> Check(const CertificateChain& chain);
  // Whether requests to the server are held back: a certificate was refused and not trusted since.
  bool Refused();
  // Whether the user did not trust the certificate refused last.
  bool Declined();
  // The question of the certificate refused last, if the user has not been asked it yet; whoever
  // takes it asks the user and gives Answer.
  std::optional<network::TrustQuestion> TakeQuestion();
  void Answer(const network::TrustQuestion& question, bool trusted);
  // Why requests to the server are refused, naming it; empty when they are not.
  QString Refusal();
  // The certificate trusted last, as the windows show it ("SHA-256 AB:…, kept on first use");
  // empty before any (a server reached unencrypted).
  QString Shown();

 private:
  enum class Basis { Authority, FirstUse, User };
  void Trust(const CertificateChain& chain, const network::CertificateFacts& facts, Basis basis);
  std::optional<CertificateChain> Load() const;
  bool Save(const CertificateChain& chain) const;

  const ServerAddress address_;
  const QString store_;
  std::mutex mutex_;
  // The certificate trusted last, taken without a second look until it expires.
  QByteArray trusted_;
  QDateTime trustedUntil_;
  network::CertificateFacts trustedFacts_;
  Basis basis_ = Basis::FirstUse;
  struct RefusedCertificate {
    CertificateChain chain;
    network::TrustQuestion question;
    bool asked = false;
  };
  std::optional<RefusedCertificate> refused_;
  std::set<QString> declined_;  // fingerprints the user did not trust in this run
};

}  // namespace ipp
