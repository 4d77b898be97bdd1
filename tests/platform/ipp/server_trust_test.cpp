// What a print server's certificate is trusted for: one that no authority signed is kept on first
// use in the store, the same one again is taken silently, and anything else waits for the user's
// one answer, whatever its dates.

#include "platform/ipp/server_trust.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_certificates.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testing_support::PrintTo;

class Trust : public ::testing::Test {
 protected:
  Trust() { QDir().mkpath(dir_.filePath(QStringLiteral("home"))); }

  // A certificate made as cupsd makes its own: self-signed, for `name`, valid from now for `days`.
  static ipp::CertificateChain Made(const QString& name = QStringLiteral("127.0.0.1"), int days = 3650) {
    return {testing_support::MakeCertificate(name, days).der};
  }
  static QString Fingerprint(const ipp::CertificateChain& chain) {
    return QString::fromLatin1(
        QSslCertificate(chain.front(), QSsl::Der).digest(QCryptographicHash::Sha256).toHex(':').toUpper());
  }
  QString Store() const { return dir_.filePath(QStringLiteral("home/.cups/ssl")); }
  QStringList KeptFiles() const { return QDir(Store()).entryList({QStringLiteral("*.crt")}, QDir::Files); }
  QByteArray KeptText() const {
    QFile file(Store() + QStringLiteral("/127.0.0.1_8631.crt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The server as another run of the program finds it.
  ipp::ServerTrust NextRun(int port = 8631) const {
    return {{QStringLiteral("127.0.0.1"), port, true, Tree(port)}, Store()};
  }
  static QString Tree(int port) { return QStringLiteral("127.0.0.1:%1").arg(port); }

  QTemporaryDir dir_;
};

TEST_F(Trust, KeepsTheFirstCertificateAndTakesItSilentlyThereafter) {
  const ipp::CertificateChain chain = Made();
  ipp::ServerTrust trust = NextRun();
  EXPECT_EQ(trust.Check(chain), std::nullopt);
  EXPECT_EQ(trust.Shown(), "SHA-256 " + Fingerprint(chain) + ", kept on first use");
  // In libcups' store, one file per server and port, private to the user.
  EXPECT_EQ(KeptFiles(), QStringList{QStringLiteral("127.0.0.1_8631.crt")});
  EXPECT_EQ(QFile::permissions(Store()) & (QFile::ReadOther | QFile::ReadGroup | QFile::WriteOther),
            QFile::Permissions());
  EXPECT_EQ(trust.Check(chain), std::nullopt);
  ipp::ServerTrust later = NextRun();
  EXPECT_EQ(later.Check(chain), std::nullopt);
  EXPECT_FALSE(later.Refused());
  EXPECT_EQ(later.TakeQuestion(), std::nullopt);
  // The same host on another port is another server, with a certificate of its own.
  EXPECT_EQ(NextRun(8632).Check(chain), std::nullopt);
  EXPECT_EQ(KeptFiles().size(), 2);
}

struct ChangeCase {
  const char* name;
  int days;  // the new certificate's validity; the kept one's is ten years
};

class Changed : public Trust, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(Changed, CertificatesAreRefusedUntilTheUserIsAskedOnce) {
  const ipp::CertificateChain kept = Made();
  EXPECT_EQ(NextRun().Check(kept), std::nullopt);
  const QByteArray keptText = KeptText();
  const ipp::CertificateChain presented = Made(QStringLiteral("127.0.0.1"), GetParam().days);
  ipp::ServerTrust trust = NextRun();
  const std::optional<network::TrustQuestion> refused = trust.Check(presented);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->server, Tree(8631));
  EXPECT_EQ(refused->change, "The certificate of the print server 127.0.0.1:8631 has changed since it was trusted.");
  ASSERT_TRUE(refused->kept);
  EXPECT_EQ(refused->kept->fingerprint, Fingerprint(kept));
  EXPECT_EQ(refused->presented.fingerprint, Fingerprint(presented));
  EXPECT_EQ(refused->presented.validUntil.date(), QDateTime::currentDateTimeUtc().addDays(GetParam().days).date());
  EXPECT_TRUE(trust.Refused());
  EXPECT_TRUE(trust.Refusal().startsWith(refused->change));
  // One question, whoever meets the certificate again meanwhile.
  EXPECT_EQ(trust.TakeQuestion(), refused);
  EXPECT_EQ(trust.Check(presented), refused);
  EXPECT_EQ(trust.TakeQuestion(), std::nullopt);
  EXPECT_EQ(KeptText(), keptText);
}

INSTANTIATE_TEST_SUITE_P(Rows, Changed,
                         ::testing::Values(ChangeCase{"ExpiringLater", 7300}, ChangeCase{"ExpiringSooner", 30}),
                         testing_support::RowName());

TEST_F(Trust, ANoHoldsForTheRunAndAYesKeepsTheNewCertificate) {
  const ipp::CertificateChain old = Made();
  EXPECT_EQ(NextRun().Check(old), std::nullopt);
  const QByteArray oldText = KeptText();
  const ipp::CertificateChain presented = Made();

  ipp::ServerTrust declining = NextRun();
  declining.Check(presented);
  declining.Answer(*declining.TakeQuestion(), false);
  EXPECT_TRUE(declining.Declined());
  EXPECT_TRUE(declining.Refused());
  EXPECT_TRUE(declining.Check(presented).has_value());
  EXPECT_EQ(declining.TakeQuestion(), std::nullopt);
  EXPECT_EQ(KeptText(), oldText);

  ipp::ServerTrust trusting = NextRun();
  const std::optional<network::TrustQuestion> question = trusting.Check(presented);
  EXPECT_EQ(trusting.TakeQuestion(), question);
  trusting.Answer(*question, true);
  EXPECT_FALSE(trusting.Refused());
  EXPECT_EQ(trusting.Check(presented), std::nullopt);
  EXPECT_EQ(trusting.Shown(), "SHA-256 " + Fingerprint(presented) + ", trusted by you");
  EXPECT_NE(KeptText(), oldText);
  // From now on the old one is the stranger.
  EXPECT_EQ(NextRun().Check(presented), std::nullopt);
  EXPECT_TRUE(NextRun().Check(old).has_value());
}

struct FirstUseCase {
  const char* name;
  const char* madeFor;
  int days;
  const char* change;
};

class RefusedAtFirstUse : public Trust, public ::testing::WithParamInterface<FirstUseCase> {};

TEST_P(RefusedAtFirstUse, UnlessTheUserTrustsIt) {
  const ipp::CertificateChain presented = Made(QString::fromLatin1(GetParam().madeFor), GetParam().days);
  ipp::ServerTrust trust = NextRun();
  const std::optional<network::TrustQuestion> refused = trust.Check(presented);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->kept, std::nullopt);
  EXPECT_TRUE(refused->change.startsWith("The certificate of the print server 127.0.0.1:8631 " +
                                         QString::fromLatin1(GetParam().change)))
      << refused->change.toStdString();
  EXPECT_EQ(KeptFiles(), QStringList());
  trust.Answer(*trust.TakeQuestion(), true);
  // The one the user trusted is taken whatever is wrong with it.
  EXPECT_EQ(NextRun().Check(presented), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedAtFirstUse,
                         ::testing::Values(FirstUseCase{"Expired", "127.0.0.1", -1, "expired on"},
                                           FirstUseCase{"ForAnotherName", "print.example", 3650,
                                                        "is made out for another name (print.example"}),
                         testing_support::RowName());

// An announced server is reached at the address its announcement resolved to; its certificate is
// made out for the name announced, and kept under it.
TEST_F(Trust, OfAnAnnouncedServerIsMadeOutForTheNameAnnounced) {
  ipp::ServerAddress announced{QStringLiteral("192.0.2.7"), 8631, true, QStringLiteral("printhost.local:8631")};
  announced.announced = true;
  ipp::ServerTrust trust(announced, Store());
  EXPECT_EQ(trust.Check(Made(QStringLiteral("printhost.local"))), std::nullopt);
  EXPECT_EQ(KeptFiles(), QStringList{QStringLiteral("printhost.local_8631.crt")});
  EXPECT_TRUE(ipp::ServerTrust(announced, Store()).Check(Made(QStringLiteral("192.0.2.7"))).has_value());
}

TEST_F(Trust, WithoutAStoreKeepsForTheRunOnly) {
  const ipp::CertificateChain chain = Made();
  ipp::ServerTrust trust({QStringLiteral("127.0.0.1"), 8631, true, Tree(8631)}, QString());
  EXPECT_EQ(trust.Check(chain), std::nullopt);
  EXPECT_TRUE(trust.Check(Made()).has_value());
  EXPECT_FALSE(QDir(Store()).exists());
}

}  // namespace
