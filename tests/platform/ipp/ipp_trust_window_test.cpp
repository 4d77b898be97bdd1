// The main window on an encrypted print server that presents a certificate of its own: a private
// cupsd that makes itself a self-signed one. The first certificate is kept, the same one again is
// taken silently, and a new one stops every request to the server with one box, however many of
// its queues the tree shows and whatever the new one's dates, until the user trusts it; no password
// goes to a server so refused. What is kept goes to the test's own home folder (the tests' main
// points HOME there), never to the user's.

#include "dialogs/add_queue_unit.h"
#include "platform/ipp/ipp_network.h"
#include "tests/platform/ipp/window_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/named_cases.h"
#include "tests/support/test_certificates.h"
#include "tests/support/tree_clicks.h"
#include "tests/support/window_clicks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QSslCertificate>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

using namespace testing_support;
using testing_support::PrintTo;

constexpr int kPasses = 40;
const QString kCertificateBox = QStringLiteral("Spoolwarden: Certificate");

QString FingerprintOf(const QSslCertificate& certificate) {
  return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

class EncryptedServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const passwd* user = getpwuid(getuid());
    ASSERT_TRUE(user);
    ASSERT_NE(QDir(qEnvironmentVariable("HOME")).canonicalPath(),
              QDir(QString::fromLocal8Bit(user->pw_dir)).canonicalPath())
        << "the store of certificates would be the user's own";
    server.Encrypt();
  }
  void TearDown() override { Close(); }

  void Begin(CupsdServer::Policy policy, const QStringList& printers) {
    policy_ = policy;
    QString why;
    ASSERT_TRUE(StartWithStoppedPrinters(server, policy, printers, &why)) << why.toStdString();
    for (const QString& printer : printers) ASSERT_FALSE(server.SubmitHeld(printer, "Before on " + printer).isEmpty());
  }
  // The program started as a user starts it, watching the printers' queues over ipps://.
  void Open(const QStringList& printers) {
    QString why;
    ASSERT_TRUE(chosen.emplace(server.EncryptedUri()).Open(&why)) << why.toStdString();
    QStringList queues;
    for (const QString& printer : printers) queues << QueuePath(server, printer);
    main = StartProgram(queues);
    ShowMainWindow(*main);
  }
  void Close() {
    main.reset();
    chosen.reset();
  }
  // The server restarts with a new certificate: one it makes itself, or one that expires after
  // `days`. Updating is off meanwhile (the user unchecked it), so that no look of the watcher's
  // finds the server down; the test's passes are the Update button's.
  void Renew(int days) {
    if (main->AutoUpdate->isChecked()) ClickAsUser(main->AutoUpdate);
    Pump(2500);  // past the look the watcher had timed for the next tick
    server.Stop();
    server.NewCertificate();
    if (days != 0) {
      ASSERT_TRUE(InstallCertificate(MakeCertificate(QStringLiteral("127.0.0.1"), days), Keychain(), "127.0.0.1"));
    }
    QString why;
    ASSERT_TRUE(server.Start(policy_, &why)) << why.toStdString();
    MarkOperations();
  }
  // Update passes, as the Update button runs them, until `done` holds.
  bool PassUntil(const std::function<bool()>& done) {
    for (int pass = 0; pass < kPasses && !done(); ++pass) {
      main->UpdateButtonClick(main->UpdateButton);
      Pump(100);
    }
    return done();
  }
  bool Shows(int queue, const QString& title) const {
    const TTreeNode* node = main->TreeView1->TopNode(queue);
    for (int row = 0; node && row < node->childCount(); ++row)
      if (node->Child(row)->text(0).endsWith("(" + title + ")")) return true;
    return false;
  }
  std::vector<ui::ModalWindow> Seen(const QString& caption) const {
    std::vector<ui::ModalWindow> seen;
    for (const ui::ModalWindow& window : answers.Seen())
      if (window.caption == caption) seen.push_back(window);
    return seen;
  }
  // The IPP requests the server logged since it was renewed.
  qsizetype OperationsSinceRenewal() const { return server.LoggedOperations().size() - operationsBefore; }
  // Counts from now on; cupsd logs a request a moment after its client has the answer (lp's).
  void MarkOperations() {
    qsizetype logged = -1;
    while (logged != server.LoggedOperations().size()) {
      logged = server.LoggedOperations().size();
      Pump(300);
    }
    operationsBefore = logged;
  }

  QString Keychain() const { return server.Folder() + QStringLiteral("/ssl"); }
  QSslCertificate ServerCertificate() const {
    return QSslCertificate::fromPath(Keychain() + QStringLiteral("/127.0.0.1.crt")).value(0);
  }
  static QString Store() { return qEnvironmentVariable("HOME") + QStringLiteral("/.cups/ssl"); }
  QStringList KeptFiles() const { return QDir(Store()).entryList({QStringLiteral("*.crt")}, QDir::Files); }
  QString KeptFingerprint() const {
    return FingerprintOf(
        QSslCertificate::fromPath(Store() + QStringLiteral("/127.0.0.1_%1.crt").arg(server.Port())).value(0));
  }
  // The certificate's line of the queue menu, as the menu opened on the first queue shows it;
  // empty when hidden.
  QString CertificateLine() {
    ChooseFromMenu(*main, answers, main->TreeView1->TopNode(0), main->QueueMenu_Info_Certificate);
    return main->QueueMenu_Info_Certificate->isVisible() ? main->QueueMenu_Info_Certificate->text() : QString();
  }
  static ModalAnswerer::Answer Press(ui::Answer answer) {
    return [answer](const ui::ModalWindow& window) { ui::PressBoxButton(window.widget, answer); };
  }

  CupsdServer server;
  CupsdServer::Policy policy_ = CupsdServer::Policy::Open;
  std::optional<NetworkSetting> chosen;
  ModalAnswerer answers;
  std::unique_ptr<TMain> main;
  qsizetype operationsBefore = 0;
};

TEST_F(EncryptedServer, KeepsTheFirstCertificateAndTakesTheSameOneSilently) {
  Begin(CupsdServer::Policy::Open, {"P1"});
  Open({"P1"});
  ASSERT_EQ(main->TreeView1->topLevelItemCount(), 1);
  EXPECT_TRUE(Shows(0, "Before on P1"));
  EXPECT_TRUE(answers.Seen().empty());
  EXPECT_EQ(KeptFiles(), QStringList{QStringLiteral("127.0.0.1_%1.crt").arg(server.Port())});
  EXPECT_EQ(KeptFingerprint(), FingerprintOf(ServerCertificate()));
  // The queue's menu and the server's line in the Add Print Queue dialog tell what is trusted.
  const QString trusted = "SHA-256 " + FingerprintOf(ServerCertificate()) + ", kept on first use";
  EXPECT_EQ(CertificateLine(), "Certificate:\t" + trusted);
  QString pointedAt;
  answers.Then([&](const ui::ModalWindow& dialog) {
    pointedAt = main->AddQueueForm->NWTreeList->itemData(0, Qt::ToolTipRole).toString();
    ModalAnswerer::Dismiss(dialog);
  });
  ClickAsUser(main->AddQueueButton);
  EXPECT_EQ(pointedAt, "Certificate: " + trusted);
  Close();

  answers.Clear();
  Open({"P1"});
  ASSERT_TRUE(server.SubmitHeld("P1", QStringLiteral("Again")).size());
  EXPECT_TRUE(PassUntil([&] { return Shows(0, "Again"); }));
  EXPECT_TRUE(answers.Seen().empty()) << answers.Seen().front().text.toStdString();
  EXPECT_EQ(KeptFiles().size(), 1);
}

struct RenewalCase {
  const char* name;
  int days;  // the new certificate's validity; 0: the one the server makes itself (ten years)
};

class Renewed : public EncryptedServer, public ::testing::WithParamInterface<RenewalCase> {};

TEST_P(Renewed, CertificatesStopTheServerWithOneBoxUntilTheUserTrustsThem) {
  const LogCapture log(QStringLiteral("spoolwarden.ipp.info=true"));
  Begin(CupsdServer::Policy::Open, {"P1", "P2"});
  Open({"P1", "P2"});
  ASSERT_EQ(main->TreeView1->topLevelItemCount(), 2);
  const QSslCertificate old = ServerCertificate();
  Renew(GetParam().days);
  ASSERT_TRUE(server.SubmitHeld("P1", QStringLiteral("After")).size());
  MarkOperations();
  qsizetype askedMeanwhile = -1;
  answers.Then([&](const ui::ModalWindow& box) {
    askedMeanwhile = OperationsSinceRenewal();
    Press(ui::Answer::Yes)(box);
  });
  ASSERT_TRUE(PassUntil([&] { return !answers.Seen().empty(); }));
  const QSslCertificate renewed = ServerCertificate();
  ASSERT_NE(FingerprintOf(renewed), FingerprintOf(old));
  // Made a moment later, it expires later, or in the same second.
  if (GetParam().days != 0) {
    EXPECT_GT(renewed.expiryDate(), old.expiryDate().addYears(1));
  }
  EXPECT_GE(renewed.expiryDate(), old.expiryDate());

  const std::vector<ui::ModalWindow> boxes = Seen(kCertificateBox);
  ASSERT_EQ(boxes.size(), 1U) << answers.Seen().front().text.toStdString();
  const QString text = boxes.front().text;
  EXPECT_TRUE(
      text.startsWith("The certificate of the print server " + server.Tree() + " has changed since it was trusted."))
      << text.toStdString();
  EXPECT_TRUE(text.contains("Trusted until now: SHA-256 " + FingerprintOf(old))) << text.toStdString();
  EXPECT_TRUE(text.contains("Presented now: SHA-256 " + FingerprintOf(renewed))) << text.toStdString();
  EXPECT_TRUE(text.contains("to " + renewed.expiryDate().toUTC().date().toString(Qt::ISODate))) << text.toStdString();
  EXPECT_EQ(boxes.front().buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
  EXPECT_EQ(askedMeanwhile, 0) << "the server was asked something before the user trusted its certificate";

  // Trusted: the new one is kept, and the reads go on.
  EXPECT_TRUE(PassUntil([&] { return Shows(0, "After"); }));
  EXPECT_EQ(main->TreeView1->topLevelItemCount(), 2);
  EXPECT_EQ(answers.Seen().size(), 1U);
  EXPECT_EQ(KeptFingerprint(), FingerprintOf(renewed));
  EXPECT_EQ(CertificateLine(), "Certificate:\tSHA-256 " + FingerprintOf(renewed) + ", trusted by you");

  // The diagnostics tell the fingerprints, never a key.
  EXPECT_EQ(log.LinesWith(FingerprintOf(old) + " trusted: kept on first use").size(), 1)
      << log.Lines().join('\n').toStdString();
  EXPECT_EQ(log.LinesWith(FingerprintOf(renewed) + " refused: ").size(), 1) << log.Lines().join('\n').toStdString();
  EXPECT_EQ(log.LinesWith(FingerprintOf(renewed) + " trusted by the user").size(), 1);
  QFile key(Keychain() + QStringLiteral("/127.0.0.1.key"));
  ASSERT_TRUE(key.open(QIODevice::ReadOnly));
  const QString keyLine = QString::fromLatin1(key.readAll().split('\n').value(1));
  ASSERT_FALSE(keyLine.isEmpty());
  EXPECT_TRUE(log.LinesWith(keyLine).isEmpty());
  EXPECT_TRUE(log.LinesWith(QStringLiteral("PRIVATE KEY")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, Renewed,
                         ::testing::Values(RenewalCase{"ByTheServerItself", 0}, RenewalCase{"ExpiringLater", 7300}),
                         testing_support::RowName());

TEST_F(EncryptedServer, NotTrustingTheNewCertificateRefusesTheServerForTheRun) {
  Begin(CupsdServer::Policy::Open, {"P1", "P2"});
  Open({"P1", "P2"});
  const QString kept = KeptFingerprint();
  Renew(0);
  answers.Then(Press(ui::Answer::No));
  ASSERT_TRUE(PassUntil([&] { return main->TreeView1->topLevelItemCount() == 0; }));
  EXPECT_EQ(Seen(kCertificateBox).size(), 1U);
  // Each queue, read, shows the box's reason, and leaves.
  for (const char* queue : {"P1", "P2"}) {
    const std::vector<ui::ModalWindow> failures = Seen(QString::fromLatin1(queue));
    ASSERT_EQ(failures.size(), 1U) << queue;
    EXPECT_TRUE(failures.front().text.contains("The certificate of the print server " + server.Tree() +
                                               " has changed since it was trusted."))
        << failures.front().text.toStdString();
  }
  for (int pass = 0; pass < 5; ++pass) main->UpdateButtonClick(main->UpdateButton);
  EXPECT_EQ(OperationsSinceRenewal(), 0);
  EXPECT_EQ(KeptFingerprint(), kept);
}

struct PasswordCase {
  const char* name;
  ui::Answer trust;
  std::size_t passwordQuestions;
};

class PasswordAfterRenewal : public EncryptedServer, public ::testing::WithParamInterface<PasswordCase> {};

// Resuming a queue (its printer is stopped) of cupsd's stock policy wants a password.
TEST_P(PasswordAfterRenewal, IsAskedOnlyOnceTheCertificateIsTrusted) {
  Begin(CupsdServer::Policy::Stock, {"P1"});
  Open({"P1"});
  ASSERT_EQ(main->TreeView1->topLevelItemCount(), 1);
  Renew(0);
  // The certificate's box is answered; a password dialog is cancelled.
  ChooseFromMenu(*main, answers, main->TreeView1->TopNode(0), main->QueueMenu_HoldQueue_Menu,
                 [&] { answers.Then(Press(GetParam().trust)); });
  EXPECT_EQ(Seen(kCertificateBox).size(), 1U);
  EXPECT_EQ(Seen(QStringLiteral("Password")).size(), GetParam().passwordQuestions);
  if (GetParam().trust == ui::Answer::No) {
    EXPECT_EQ(OperationsSinceRenewal(), 0) << "a request went to the refused server";
  }
  EXPECT_FALSE(PrinterEnabled(server, "P1")) << "resumed without a password";
}

INSTANTIATE_TEST_SUITE_P(Rows, PasswordAfterRenewal,
                         ::testing::Values(PasswordCase{"Refused", ui::Answer::No, 0},
                                           PasswordCase{"Trusted", ui::Answer::Yes, 1}),
                         testing_support::RowName());

}  // namespace
