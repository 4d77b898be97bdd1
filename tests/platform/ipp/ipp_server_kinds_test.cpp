// The program on the kinds of CUPS server its users run, as the CUPS tools meet them: the policy
// cupsd comes with, where the server admits the user by who they are on this machine without a
// password.

#include "control/NWPrtQAdmLib_TLB.h"
#include "platform/ipp/ipp_network.h"
#include "platform/network/password_prompt.h"
#include "tests/platform/ipp/server_view.h"
#include "tests/support/named_cases.h"

#include <cups/cups.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace NWPrtQAdmLib_TLB;
using namespace testing_support;
using testing_support::PrintTo;

// How the program reaches this machine's server: over its local socket, whose credentials come
// with every connection, or over loopback with the server's local certificate, which libcups finds
// where the server keeps it.
enum class Reached { LocalSocket, LocalCertificate };

struct AdmissionCase {
  const char* name;
  Reached reached;
};

class LocalAdmission : public ::testing::TestWithParam<AdmissionCase> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "Not checked without root: the stock policy admits root by who it is";
    QString why;
    ASSERT_TRUE(StartWithStoppedPrinters(server, CupsdServer::Policy::Open, {"P1"}, &why)) << why.toStdString();
    server.Run("cupsenable", {"P1"});
    server.SubmitHeld("P1", QStringLiteral("Report"));
    ASSERT_TRUE(server.Start(CupsdServer::Policy::Stock, &why)) << why.toStdString();
    network::SetPasswordPrompt([this](const network::PasswordRequest& request) -> std::optional<network::PasswordAnswer> {
      asked.push_back(request);
      return std::nullopt;
    });
    if (GetParam().reached == Reached::LocalSocket) {
      // The server the CUPS tools use, as this machine's own is found.
      cupsSetServer(server.Socket().toUtf8().constData());
      const auto servers = ipp::ParseServerList(QStringLiteral("cups"), &why);
      ASSERT_TRUE(servers) << why.toStdString();
      network::InstallNetwork(std::make_unique<ipp::IppNetwork>(*servers));
      queue = QStringLiteral("NDS:\\\\localhost\\P1");
    } else {
      qputenv("CUPS_STATEDIR", server.StateFolder().toUtf8());
      network::InstallNetwork(std::make_unique<ipp::IppNetwork>(
          std::vector<ipp::ServerAddress>{{QStringLiteral("127.0.0.1"), server.Port(), false, server.Tree()}}));
      queue = "NDS:\\\\" + server.Tree() + "\\P1";
    }
  }
  void TearDown() override {
    network::InstallNetwork(nullptr);
    network::SetPasswordPrompt({});
    cupsSetServer(nullptr);
    qunsetenv("CUPS_STATEDIR");
  }

  CupsdServer server;
  QString queue;
  std::vector<network::PasswordRequest> asked;
};

// As cupsdisable, cupsenable, cupsreject, cupsaccept and cancel -a do for root: no password.
TEST_P(LocalAdmission, LetsRootRunTheQueueCommandsWithoutAPassword) {
  TNWPrtQAdm control;
  control.SetFullName(queue);
  EXPECT_NE(control.HoldQueue(), kOleFalse);
  EXPECT_FALSE(PrinterEnabled(server, "P1"));
  EXPECT_NE(control.ReleaseQueue(), kOleFalse);
  EXPECT_TRUE(PrinterEnabled(server, "P1"));
  control.SetCanSubmitJobs(kOleFalse);
  EXPECT_FALSE(PrinterAccepting(server, "P1"));
  control.SetCanSubmitJobs(kOleTrue);
  EXPECT_TRUE(PrinterAccepting(server, "P1"));
  ASSERT_EQ(ActiveJobIds(server, "P1").size(), 1u);
  control.PrintJobs()->RemoveAll();
  EXPECT_TRUE(ActiveJobIds(server, "P1").empty());
  EXPECT_TRUE(asked.empty()) << "asked for a password of " << asked.front().user.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stock, LocalAdmission,
                         ::testing::Values(AdmissionCase{"OverTheLocalSocket", Reached::LocalSocket},
                                           AdmissionCase{"WithTheLocalCertificate", Reached::LocalCertificate}),
                         testing_support::RowName());

}  // namespace
