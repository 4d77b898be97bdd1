#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace network {

// What the user is shown of a server's certificate.
struct CertificateFacts {
  QString fingerprint;  // SHA-256, in pairs of hexadecimal digits separated by colons
  QDateTime validFrom, validUntil;

  bool operator==(const CertificateFacts&) const = default;
};

// A print server whose certificate is not trusted as it stands: it changed since the user trusted
// one, or it has expired, is not valid yet or is made out for another name. Nothing is sent to the
// server until the user trusts the certificate presented.
struct TrustQuestion {
  QString server;                        // as the user configured it
  QString change;                        // what is wrong, in plain words, naming the server
  std::optional<CertificateFacts> kept;  // the certificate trusted until now, if any
  CertificateFacts presented;

  bool operator==(const TrustQuestion&) const = default;
};

// Asks the user whether to trust the certificate presented; false when the user does not. The
// shell installs a box; without one, nothing is trusted.
using TrustPrompt = std::function<bool(const TrustQuestion&)>;

void SetTrustPrompt(TrustPrompt prompt);
bool AskTrust(const TrustQuestion& question);

}  // namespace network
