// The print servers that SPOOLWARDEN_NETWORK names: the trees they become, and the one line of
// cause for a value that cannot be used.

#include "platform/ipp/server_list.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

// One value of the setting and what must come of it. A row fills either trees or cause and leaves
// the other empty, because the test ties having a server list to an empty cause.
struct ListCase {
  const char* name;
  const char* setting;
  const char* trees;  // the trees, comma-separated; empty when the setting is refused
  const char* cause;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ListCase; a failing row then shows its setting.
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.setting; }

class ServerLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(ServerLists, GiveTheirTreesOrTheCause) {
  QString cause;
  const auto servers = ipp::ParseServerList(QString::fromUtf8(GetParam().setting), &cause);
  EXPECT_EQ(cause, QString::fromUtf8(GetParam().cause));
  EXPECT_FALSE(cause.contains(QLatin1Char('\n')));
  QStringList trees;
  // A refused setting gives no list, so the empty vector makes the loop run zero times and the
  // joined trees come out as "", as the row expects.
  for (const ipp::ServerAddress& server : servers.value_or(std::vector<ipp::ServerAddress>{})) {
    EXPECT_NE(server.port, 0) << "port 0 stands for the local socket";
    trees << server.tree;
  }
  EXPECT_EQ(trees.join(QLatin1Char(',')), QString::fromUtf8(GetParam().trees));
  EXPECT_EQ(servers.has_value(), cause.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ServerLists,
    ::testing::Values(
        ListCase{"OneServer", "ipp://print.example", "print.example", ""},
        ListCase{"TwoWithPortsAndBlanks", "ipps://a:8631/, ipp://[::1]:631", "a:8631,[::1]", ""},
        ListCase{"LargestPort", "ipp://a:65535", "a:65535", ""}, ListCase{"SmallestPort", "ipp://a:1", "a:1", ""},
        ListCase{"PortZero", "ipp://host:0", "",
                 "\"ipp://host:0\" names port 0, on which no print server can be reached."},
        ListCase{"PortZeroOfTheSecond", "ipp://a,ipps://b:0", "",
                 "\"ipps://b:0\" names port 0, on which no print server can be reached."},
        ListCase{"PortZeroOfAnIpv6Address", "ipp://[::1]:0", "",
                 "\"ipp://[::1]:0\" names port 0, on which no print server can be reached."},
        ListCase{
            "PortBeyondTheLargest", "ipp://host:65536", "",
            "\"ipp://host:65536\" is not a print server address of the form ipp://host[:port] or ipps://host[:port]."},
        ListCase{"OneServerTwice", "ipp://a, ipp://A:631", "", "The print server a is named twice."},
        ListCase{"OnlyBlanksAndCommas", " , ", "", "No print server is named."}),
    testing_support::RowName());

}  // namespace
