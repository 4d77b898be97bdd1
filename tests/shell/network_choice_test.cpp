// The network the program watches, as SPOOLWARDEN_NETWORK chooses it: this machine's CUPS server
// unless told otherwise, the demo by name, and a word to the user when the machine's server is
// not there.

#include "platform/simnet/sim_printing.h"
#include "shell/network_choice.h"
#include "tests/servers/test_sockets.h"
#include "tests/servers/cupsd_fixture.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/named_cases.h"
#include "tests/support/network_setting.h"

#include <cups/cups.h>

#include <QStatusBar>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace testing_support;
using testing_support::PrintTo;

// CUPS_SERVER, as the CUPS tools read it, for the life of the object.
class CupsServerSetting {
 public:
  explicit CupsServerSetting(const QString& server) {
    qputenv("CUPS_SERVER", server.toUtf8());
    cupsSetServer(nullptr);  // libcups reads the variable again
  }
  ~CupsServerSetting() {
    qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
  }
  CupsServerSetting(const CupsServerSetting&) = delete;
  CupsServerSetting& operator=(const CupsServerSetting&) = delete;
};

struct MachineCase {
  const char* name;
  QString setting;
};


class MachineServer : public ::testing::TestWithParam<MachineCase> {};

TEST_P(MachineServer, IsTheCupsServerTheCupsToolsUse) {
  CupsdServer server;
  QString why;
  ASSERT_TRUE(server.Start(CupsdServer::Policy::Open, &why)) << why.toStdString();
  ASSERT_TRUE(server.AddPrinter(QStringLiteral("P1")));
  const CupsServerSetting machine(server.Tree());
  const NetworkSetting setting(GetParam().setting);
  ASSERT_TRUE(setting.Open(&why)) << why.toStdString();
  EXPECT_TRUE(network::Network().TreeNames().contains(server.Tree()))
      << network::Network().TreeNames().join(' ').toStdString();
  const auto listed = network::Network().List(server.Tree(), {});
  ASSERT_EQ(listed.size(), 1U);
  EXPECT_EQ(listed[0].name, "P1");
}

INSTANTIATE_TEST_SUITE_P(Settings, MachineServer,
                         ::testing::Values(MachineCase{"Unset", QString()}, MachineCase{"Empty", QStringLiteral("")},
                                           MachineCase{"Cups", QStringLiteral("cups")}),
                         testing_support::RowName());

TEST(NetworkChoice, DemoNamesTheBuiltInSimulatedNetwork) {
  const NetworkSetting setting(QStringLiteral("demo"));
  QString why;
  ASSERT_TRUE(setting.Open(&why)) << why.toStdString();
  EXPECT_NE(dynamic_cast<simnet::LiveNetwork*>(&network::Network()), nullptr);
  EXPECT_EQ(network::Network().PreferredTree(), "ACME_TREE");
}

TEST(NetworkChoice, ASilentMachineServerIsNamedInTheStatusLineWithItsCause) {
  int port = 0;
  ::close(ListenOn("127.0.0.1", &port));  // nothing listens there any more
  const QString server = QStringLiteral("127.0.0.1:%1").arg(port);
  const CupsServerSetting machine(server);
  const NetworkSetting setting{QString()};
  QString why;
  ASSERT_TRUE(setting.Open(&why)) << "the window opens all the same: " << why.toStdString();
  ModalAnswerer answers;  // the Add Print Queue dialog that opens by itself after two seconds
  const auto main = StartProgram();
  ASSERT_TRUE(PumpUntil([&] { return !main->StatusBar->currentMessage().isEmpty(); }, 10000));
  const QString told = main->StatusBar->currentMessage();
  EXPECT_TRUE(told.startsWith("The print server " + server + " does not answer: ")) << told.toStdString();
  EXPECT_GT(told.size(), QStringLiteral("The print server  does not answer: ").size() + server.size())
      << "with the cause";
}

}  // namespace
