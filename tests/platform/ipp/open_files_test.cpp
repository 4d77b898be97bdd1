// A site of more print servers than the files a process may keep open by default: the program
// lifts its limit as it opens the print servers, and watches every one.

#include "tests/servers/fake_ipp_server.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/network_setting.h"
#include "tests/support/window_test.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/resource.h>


namespace {

using namespace testing_support;

constexpr int kServers = 40;

// The soft limit of open files lowered for the test, and put back after it.
class LowOpenFileLimit : public ProgramTest {
 protected:
  void SetUp() override { ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before_), 0); }
  void TearDown() override {
    main.reset();
    setrlimit(RLIMIT_NOFILE, &before_);
  }
  // Room for about `more` files besides those open now: a new one takes the lowest free number,
  // which must be under the limit.
  static void Lower(int more) {
    const auto open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(open + more);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
  rlimit before_{};
};

TEST_F(LowOpenFileLimit, EveryServerOfASiteIsWatchedThoughItNeedsMoreFilesThanTheLimitGave) {
  FakeIppServer::Behaviour subscribing;
  subscribing.subscriptions = true;
  FakeSite site({kServers, 1, 1}, subscribing);
  QStringList servers, queues;
  for (int port : site.Ports()) {
    servers << QStringLiteral("ipp://127.0.0.1:%1").arg(port);
    queues << QStringLiteral("NDS:\\\\127.0.0.1:%1\\P1").arg(port);
  }
  // Each server costs the program a connection at least, and the site's side one more.
  Lower(kServers / 4);
  const NetworkSetting setting(servers.join(','));
  QString why;
  ASSERT_TRUE(setting.Open(&why)) << why.toStdString();
  main = StartProgram(queues);
  const auto allShown = [&] {
    if (main->TreeView1->topLevelItemCount() != kServers) return false;
    for (int q = 0; q < kServers; ++q)
      if (main->TreeView1->TopNode(q)->childCount() != 1) return false;
    return true;
  };
  EXPECT_TRUE(PassUntil(*main, allShown, 20000)) << main->TreeView1->topLevelItemCount() << " queues shown";
  for (const ui::ModalWindow& box : answers.Seen()) ADD_FAILURE() << box.text.toStdString();
}

}  // namespace
