// The tools the server tests run are found as a normal user's login PATH stands (no /usr/sbin),
// and one that is missing is said to be missing, not taken for a tool that refused.

#include "tests/servers/child_process.h"
#include "tests/servers/cupsd_fixture.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace testing_support;

// Runs `check` with PATH as Debian gives a normal user's login shell.
void WithLoginPath(const std::function<void()>& check) {
  const QByteArray path = qgetenv("PATH");
  const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
  qputenv("PATH", "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games");
  check();
}

TEST(ServerTools, AreFoundWithoutSbinInPath) {
  WithLoginPath([] {
    for (const char* tool : {"lpadmin", "cupsenable", "cupsdisable", "cupsaccept", "cupsreject", "ippeveprinter", "lp",
                             "lpstat", "cancel", "ipptool", "dbus-daemon"})
      EXPECT_FALSE(FindProgram(QString::fromLatin1(tool)).isEmpty()) << tool;
    EXPECT_EQ(FindProgram(QStringLiteral("lpadmin")), QStringLiteral("/usr/sbin/lpadmin"));
  });
}

TEST(ServerTools, AServerCommandRunsWithoutSbinInPath) {
  CupsdServer server;
  QString why;
  ASSERT_TRUE(server.Start(CupsdServer::Policy::Open, &why)) << why.toStdString();
  WithLoginPath([&] {
    EXPECT_TRUE(server.AddPrinter(QStringLiteral("P1"), {}, &why)) << why.toStdString();
    int exitCode = -1;
    server.Run(QStringLiteral("cupsdisable"), {"P1"}, &exitCode);
    EXPECT_EQ(exitCode, 0);
  });
}

TEST(ServerTools, AMissingToolIsSaidToBeMissing) {
  CupsdServer server;
  int exitCode = 0;
  const QString said = server.Run(QStringLiteral("spoolwarden-no-such-tool"), {}, &exitCode);
  EXPECT_EQ(exitCode, -1);
  EXPECT_TRUE(said.contains(QLatin1String("spoolwarden-no-such-tool: not found"))) << said.toStdString();
  EXPECT_TRUE(FindProgram(QStringLiteral("/usr/sbin/spoolwarden-no-such-tool")).isEmpty());
}

}  // namespace
