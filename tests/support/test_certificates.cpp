/*
 * Makes self-signed server certificates with GnuTLS and writes them out as PEM files. The overload
 * with days works out the dates and calls the one with explicit times, which creates a fresh key,
 * fills in the certificate, signs it and exports both; InstallCertificate then stores the results.
 */
#include "tests/support/test_certificates.h"

#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QtEndian>

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

namespace testing_support {
namespace {

// Copies what a GnuTLS export allocated and frees it, so each datum may be taken only once.
QByteArray Taken(gnutls_datum_t& datum) {
  QByteArray bytes(reinterpret_cast<const char*>(datum.data), static_cast<qsizetype>(datum.size));
  gnutls_free(datum.data);
  return bytes;
}

bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A short write counts as a failure too.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

TestCertificate MakeCertificate(const QString& name, const QDateTime& from, const QDateTime& until) {
  gnutls_x509_privkey_t key = nullptr;
  gnutls_x509_crt_t crt = nullptr;
  gnutls_x509_privkey_init(&key);
  gnutls_x509_privkey_generate(key, GNUTLS_PK_ECDSA, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0);
  gnutls_x509_crt_init(&crt);
  gnutls_x509_crt_set_version(crt, 3);
  const quint64 serial = QRandomGenerator::global()->generate64() >> 1;
  gnutls_x509_crt_set_serial(crt, &serial, sizeof serial);
  gnutls_x509_crt_set_activation_time(crt, static_cast<time_t>(from.toSecsSinceEpoch()));
  gnutls_x509_crt_set_expiration_time(crt, static_cast<time_t>(until.toSecsSinceEpoch()));
  const QByteArray common = name.toUtf8();
  gnutls_x509_crt_set_dn_by_oid(crt, GNUTLS_OID_X520_COMMON_NAME, 0, common.constData(),
                                static_cast<unsigned>(common.size()));
  // Parses only when the name is an address; a host name leaves the protocol unknown and goes to
  // the DNS branch. TLS clients match an address against IP entries, not DNS ones.
  const QHostAddress address(name);
  if (address.protocol() == QAbstractSocket::IPv4Protocol) {
    // The entry holds raw bytes in network order: 0x7F000001 must be stored as 7F 00 00 01.
    const quint32 ip = qToBigEndian(address.toIPv4Address());
    gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_IPADDRESS, &ip, sizeof ip, GNUTLS_FSAN_APPEND);
  } else {
    gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_DNSNAME, common.constData(),
                                         static_cast<unsigned>(common.size()), GNUTLS_FSAN_APPEND);
  }
  gnutls_x509_crt_set_key(crt, key);
  // Not a certificate authority, and -1 leaves out the path length.
  gnutls_x509_crt_set_basic_constraints(crt, 0, -1);
  gnutls_x509_crt_set_key_usage(crt, GNUTLS_KEY_DIGITAL_SIGNATURE);
  gnutls_x509_crt_set_key_purpose_oid(crt, GNUTLS_KP_TLS_WWW_SERVER, 0);
  // Passing the certificate as its own issuer makes it self-signed. Signing comes last because the
  // signature covers all the fields set above.
  gnutls_x509_crt_sign2(crt, crt, key, GNUTLS_DIG_SHA256, 0);
  TestCertificate made;
  gnutls_datum_t datum{};
  // An export that fails leaves its field empty.
  if (gnutls_x509_crt_export2(crt, GNUTLS_X509_FMT_DER, &datum) == 0) made.der = Taken(datum);
  if (gnutls_x509_crt_export2(crt, GNUTLS_X509_FMT_PEM, &datum) == 0) made.pem = Taken(datum);
  if (gnutls_x509_privkey_export2(key, GNUTLS_X509_FMT_PEM, &datum) == 0) made.keyPem = Taken(datum);
  gnutls_x509_crt_deinit(crt);
  gnutls_x509_privkey_deinit(key);
  return made;
}

TestCertificate MakeCertificate(const QString& name, int days) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // For 10 the certificate began a minute ago and ends in 10 days; for -5 it ran from 370 days ago
  // to 5 days ago. The minute's head start allows for small clock differences.
  return days >= 0 ? MakeCertificate(name, now.addSecs(-60), now.addDays(days))
                   : MakeCertificate(name, now.addDays(days - 365), now.addDays(days));
}

bool InstallCertificate(const TestCertificate& certificate, const QString& folder, const QString& name) {
  // The key is written only once the certificate has been.
  return Write(folder + "/" + name + ".crt", certificate.pem) &&
         Write(folder + "/" + name + ".key", certificate.keyPem);
}

}  // namespace testing_support
