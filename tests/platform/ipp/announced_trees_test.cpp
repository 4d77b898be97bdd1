// What the IPP services this network announces make of directory trees: the services of one host
// and port are one tree, a service seen many times counts once and is reached over ipps where it
// can be, names arrive escaped, and services come and go.

#include "platform/ipp/announced_trees.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

using ipp::AnnouncedTree;
using ipp::AnnouncedTrees;
using ipp::ResolvedService;
using ipp::ServiceKey;
using testing_support::PrintTo;

// The numbers only have to differ: the interface is part of a service's key, so one service seen
// on both interfaces gives two keys and counts as two sightings.
constexpr int kLoopback = 1, kEthernet = 2;
constexpr int kIpv4 = 0, kIpv6 = 1;

// One sighting of a service, with defaults for whatever a test does not care about. The rows below
// fill it by position and stop at txt, so interface and protocol stay last and fall back to
// Ethernet and IPv4; moving a field would shift the values in those rows.
struct Seen {
  const char* name;
  const char* type = "_ipp._tcp";
  const char* host = "vm.local";
  const char* address = "192.0.2.7";
  int port = 631;
  std::map<QString, QString> txt;
  int interface = kEthernet;
  int protocol = kIpv4;
};

// The key is built from interface, protocol, name, type and domain alone. Host, address, port and
// txt stay outside it, so a sighting with a new address keeps its key, and the removal tests can
// get the key to remove by building the same service again.
ResolvedService Service(const Seen& seen) {
  ResolvedService service;
  service.key = {seen.interface, seen.protocol, QString::fromUtf8(seen.name), QString::fromLatin1(seen.type),
                 QStringLiteral("local")};
  service.hostName = QString::fromUtf8(seen.host);
  service.address = QString::fromLatin1(seen.address);
  // Derived from the protocol, so the flag and the key cannot disagree; the address text is the
  // caller's to match.
  service.ipv6 = seen.protocol == kIpv6;
  service.port = seen.port;
  service.txt = seen.txt;
  return service;
}

// A queue of a CUPS server, as cupsd announces it.
Seen CupsQueue(const char* name, const char* queue, const char* uuid) {
  // The queue's name is taken from the end of rp, not from the service's name: "Laser @ vm" with
  // "printers/Laser" is expected to give the queue "Laser".
  return {name,       "_ipp._tcp",
          "vm.local", "192.0.2.7",
          631,        {{"rp", QStringLiteral("printers/") + queue}, {"printer-type", "0x809014"}, {"uuid", uuid}}};
}

// A printer's own service, as ippeveprinter announces it.
Seen Printer(const char* name, const char* host, int port, const char* uuid) {
  // It has no printer-type and its rp names no queue, which is what sets it apart from CupsQueue.
  // The address is the same for every host, so trees that come out separate are told apart by
  // host, port or UUID and not by address.
  return {name, "_ipp._tcp", host, "192.0.2.9", port, {{"rp", "ipp/print"}, {"uuid", uuid}}};
}

// Keeps the order of Trees(), so comparing with a list checks the order as well as the names.
QStringList Names(const std::vector<AnnouncedTree>& trees) {
  QStringList names;
  for (const AnnouncedTree& tree : trees) names << tree.address.tree;
  return names;
}

// The printer is resolved between the server's two queues, so Inkjet has to join a tree that is no
// longer the newest one, and that tree must keep its first place. The names also show the port
// rule: 631 is left out, as in "vm.local", and another port is appended, as in "eve.local:8631".
TEST(AnnouncedTrees, ACupsServersQueuesAreOneTreeAndEachPrinterATreeOfItsOwn) {
  AnnouncedTrees trees;
  trees.Resolved(Service(CupsQueue("Laser @ vm", "Laser", "urn:uuid:1")));
  trees.Resolved(Service(Printer("Eve", "eve.local", 8631, "urn:uuid:2")));
  trees.Resolved(Service(CupsQueue("Inkjet @ vm", "Inkjet", "urn:uuid:3")));
  const std::vector<AnnouncedTree> found = trees.Trees();
  ASSERT_EQ(Names(found), (QStringList{"vm.local", "eve.local:8631"})) << "in the order found";
  EXPECT_TRUE(found[0].cupsServer);
  EXPECT_EQ(found[0].queues, (QStringList{"Laser", "Inkjet"}));
  EXPECT_FALSE(found[1].cupsServer);
  EXPECT_TRUE(found[1].queues.isEmpty()) << "a printer tells its queues itself";
  const ipp::ServerAddress expected{QStringLiteral("192.0.2.9"), 8631, false, QStringLiteral("eve.local:8631"), true};
  EXPECT_EQ(found[1].address, expected) << "reached at its address, named by its host";
}

struct KindCase {
  const char* name;
  std::map<QString, QString> txt;
  bool cupsServer;
  const char* queue;  // the queue the tree holds; none for a printer
};

class ServiceKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(ServiceKinds, TheTxtRecordSaysWhatIsACupsServer) {
  const KindCase& c = GetParam();
  AnnouncedTrees trees;
  trees.Resolved(Service({"Some printer", "_ipp._tcp", "host.local", "192.0.2.1", 631, c.txt}));
  const std::vector<AnnouncedTree> found = trees.Trees();
  // Checked with ASSERT, since found[0] below would read past the end of an empty list.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].cupsServer, c.cupsServer);
  EXPECT_EQ(found[0].queues, c.queue ? QStringList{QString::fromLatin1(c.queue)} : QStringList());
}

// "queues/Laser" starts with neither "printers/" nor "classes/", so in that row printer-type alone
// makes it a server, and the queue is still the part after the slash. A service with no txt at all
// is not dropped: it counts as a printer's tree without queues.
INSTANTIATE_TEST_SUITE_P(
    Txt, ServiceKinds,
    ::testing::Values(KindCase{"PrinterQueue", {{"rp", "printers/Laser"}}, true, "Laser"},
                      KindCase{"Class", {{"rp", "classes/Floor2"}}, true, "Floor2"},
                      KindCase{"PrinterTypeGiven", {{"rp", "queues/Laser"}, {"printer-type", "0x4"}}, true, "Laser"},
                      KindCase{"PrinterService", {{"rp", "ipp/print"}}, false, nullptr},
                      KindCase{"NoResource", {}, false, nullptr}),
    testing_support::RowName());

// Two types, two interfaces and two protocols make eight sightings with eight different keys, all
// with one UUID. They must fold into a single tree with "Laser" listed once. IPv6 comes before
// IPv4 in each pair and ipp before ipps, so code that simply kept the first sighting would fail
// both preferences.
TEST(AnnouncedTrees, OneServiceSeenOnEveryInterfaceOverBothProtocolsAndUnderIppsIsOneQueueReachedOverIpps) {
  AnnouncedTrees trees;
  Seen seen = CupsQueue("Laser @ vm", "Laser", "urn:uuid:1");
  for (const char* type : {"_ipp._tcp", "_ipps._tcp"})
    for (const int interface : {kLoopback, kEthernet})
      for (const int protocol : {kIpv6, kIpv4}) {
        seen.type = type;
        seen.interface = interface;
        seen.protocol = protocol;
        // Service() does not check the address against the protocol, so it is switched here
        // together with it.
        seen.address = protocol == kIpv6 ? "2001:db8::7" : "192.0.2.7";
        trees.Resolved(Service(seen));
      }
  const std::vector<AnnouncedTree> found = trees.Trees();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].queues, QStringList{"Laser"});
  EXPECT_TRUE(found[0].address.tls) << "ipps preferred";
  EXPECT_EQ(found[0].address.host, "192.0.2.7") << "IPv4 preferred, though IPv6 came first";
}

struct SameCase {
  const char* name;
  Seen first, second;
  QStringList trees;
};

class SameServices : public ::testing::TestWithParam<SameCase> {};

// Both sightings go in before the trees are read. Without the change of interface, the two
// services in NoUuidOtherPort would have equal keys, and the second would replace the first
// instead of standing beside it.
TEST_P(SameServices, CountOnceByUuidOrElseByHostPortAndResource) {
  AnnouncedTrees trees;
  Seen second = GetParam().second;
  second.interface = kLoopback;  // a sighting of its own
  trees.Resolved(Service(GetParam().first));
  trees.Resolved(Service(second));
  EXPECT_EQ(Names(trees.Trees()), GetParam().trees);
}

// UUIDs compare without regard to case, and of two equally good sightings the first names the
// tree, hence "eve.local". Without a UUID, "eve.local" and "EVE.local." are one host, as case and
// the final dot do not count; the ipps sighting is preferred, so the tree takes its spelling, less
// the dot. The last row keeps the service name equal to show that a name alone does not join two
// printers.
INSTANTIATE_TEST_SUITE_P(Identity, SameServices,
                         ::testing::Values(
                             // One printer under two host names of its machine: its UUID says it is one.
                             SameCase{"SameUuidTwoHosts",
                                      Printer("Eve", "eve.local", 631, "urn:uuid:2"),
                                      Printer("Eve", "eve-wifi.local", 631, "URN:UUID:2"),
                                      {"eve.local"}},
                             SameCase{"NoUuidSamePlace",
                                      {"Eve", "_ipp._tcp", "eve.local", "192.0.2.9", 631, {{"rp", "ipp/print"}}},
                                      {"Eve", "_ipps._tcp", "EVE.local.", "192.0.2.9", 631, {{"rp", "ipp/print"}}},
                                      {"EVE.local"}},
                             SameCase{"NoUuidOtherPort",
                                      {"Eve", "_ipp._tcp", "eve.local", "192.0.2.9", 631, {{"rp", "ipp/print"}}},
                                      {"Eve", "_ipp._tcp", "eve.local", "192.0.2.9", 8631, {{"rp", "ipp/print"}}},
                                      {"eve.local", "eve.local:8631"}},
                             SameCase{"OtherUuidsOtherHosts",
                                      Printer("Eve", "eve.local", 631, "urn:uuid:2"),
                                      Printer("Eve", "adam.local", 631, "urn:uuid:3"),
                                      {"eve.local", "adam.local"}}),
                         testing_support::RowName());

// The two sightings differ in type, so they have separate keys, and the shared UUID joins them.
// The tree takes its name from the port it is reached on, so it changes from "eve.local" to
// "eve.local:443" once the ipps sighting is in.
TEST(AnnouncedTrees, AServiceUnderIppsOnAPortOfItsOwnIsReachedThere) {
  AnnouncedTrees trees;
  Seen plain = Printer("Eve", "eve.local", 631, "urn:uuid:2");
  Seen secure = plain;
  secure.type = "_ipps._tcp";
  secure.port = 443;
  trees.Resolved(Service(plain));
  EXPECT_EQ(Names(trees.Trees()), QStringList{"eve.local"});
  EXPECT_FALSE(trees.Trees()[0].address.tls);
  trees.Resolved(Service(secure));
  const std::vector<AnnouncedTree> found = trees.Trees();
  EXPECT_EQ(Names(found), QStringList{"eve.local:443"});
  EXPECT_TRUE(found[0].address.tls);
}

struct NameCase {
  const char* name;
  const char* host;  // as DNS-SD gives it
  const char16_t* tree;
};

class EscapedNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(EscapedNames, AreShownUnescapedAndSafe) {
  AnnouncedTrees trees;
  Seen seen = Printer("Eve", GetParam().host, 631, "urn:uuid:2");
  trees.Resolved(Service(seen));
  EXPECT_EQ(Names(trees.Trees()), QStringList{QString::fromUtf16(GetParam().tree)});
}

// A backslash and three digits stand for one byte in decimal, not octal: \032 is 32, a blank, and
// \195\169 are the bytes C3 A9, which UTF-8 reads as é. Bytes must therefore be gathered before
// decoding. \226\128\174 is E2 80 AE, the override U+202E, and it becomes U+FFFD like a control
// character or a real backslash, which would otherwise look like the separator between tree and
// queue. 999 does not fit a byte, so only its backslash goes.
INSTANTIATE_TEST_SUITE_P(Hosts, EscapedNames,
                         ::testing::Values(NameCase{"Blank", "Print\\032Room.local", u"Print Room.local"},
                                           NameCase{"Utf8Bytes", "Caf\\195\\169.local", u"Caf\u00e9.local"},
                                           NameCase{"EscapedDot", "a\\.b.local.", u"a.b.local"},
                                           NameCase{"Backslash", "a\\\\b.local", u"a\uFFFDb.local"},
                                           NameCase{"ControlCharacter", "\\010evil.local", u"\uFFFDevil.local"},
                                           NameCase{"RightToLeftOverride", "\\226\\128\\174gpj.local",
                                                    u"\uFFFDgpj.local"},
                                           NameCase{"NumberTooLarge", "a\\999.local", u"a999.local"},
                                           NameCase{"BackslashAtTheEnd", "host\\", u"host\uFFFD"}),
                         testing_support::RowName());

// Laser has two sightings and Inkjet one, so the removals pass through each stage: a sighting
// lost, a queue lost, then the whole server lost.
TEST(AnnouncedTrees, AServiceGoneFromOneInterfaceStaysUntilItIsGoneEverywhere) {
  AnnouncedTrees trees;
  Seen laser = CupsQueue("Laser @ vm", "Laser", "urn:uuid:1");
  Seen inkjet = CupsQueue("Inkjet @ vm", "Inkjet", "urn:uuid:3");
  Seen laserOnLoopback = laser;
  laserOnLoopback.interface = kLoopback;
  for (const Seen& seen : {laser, laserOnLoopback, inkjet}) trees.Resolved(Service(seen));
  trees.Resolved(Service(Printer("Eve", "eve.local", 8631, "urn:uuid:2")));

  // Only the Ethernet sighting goes. The loopback one still holds the queue, so trees, queues and
  // their order are unchanged.
  trees.Removed(Service(laser).key);
  ASSERT_EQ(Names(trees.Trees()), (QStringList{"vm.local", "eve.local:8631"}));
  EXPECT_EQ(trees.Trees()[0].queues, (QStringList{"Laser", "Inkjet"}));
  trees.Removed(Service(laserOnLoopback).key);
  EXPECT_EQ(trees.Trees()[0].queues, QStringList{"Inkjet"});
  trees.Removed(Service(inkjet).key);
  EXPECT_EQ(Names(trees.Trees()), QStringList{"eve.local:8631"}) << "a server with no queue announced is gone";
  // The key is no longer known, and removing it must neither fail nor touch the printer that is
  // left.
  trees.Removed(Service(inkjet).key);  // told twice
  trees.Removed(Service(Printer("Eve", "eve.local", 8631, "urn:uuid:2")).key);
  EXPECT_TRUE(trees.Trees().empty());
}

// The second call has the same key as the first, so it replaces that sighting. Were it added
// beside it, the old address could still be the one used.
TEST(AnnouncedTrees, AServiceResolvedAgainIsReachedWhereItNowIs) {
  AnnouncedTrees trees;
  Seen eve = Printer("Eve", "eve.local", 8631, "urn:uuid:2");
  trees.Resolved(Service(eve));
  eve.address = "192.0.2.10";
  trees.Resolved(Service(eve));
  ASSERT_EQ(trees.Trees().size(), 1u);
  EXPECT_EQ(trees.Trees()[0].address.host, "192.0.2.10");
}

}  // namespace
