#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace testing_support {

// A self-signed certificate as a print server makes itself one, with its key: made out for `name`
// (a host name or an IP address), valid from `from` until `until`.
struct TestCertificate {
  QByteArray der;
  QByteArray pem;
  QByteArray keyPem;
};
TestCertificate MakeCertificate(const QString& name, const QDateTime& from, const QDateTime& until);

// One valid from now on for `days` (a negative number: expired as many days ago, after a year).
TestCertificate MakeCertificate(const QString& name, int days = 3650);

// Writes it where cupsd looks for the certificate of `name` in its keychain `folder`.
bool InstallCertificate(const TestCertificate& certificate, const QString& folder, const QString& name);

}  // namespace testing_support
