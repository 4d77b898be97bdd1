// Network description files: what they build, and the messages for descriptions that are wrong.

#include "platform/simnet/sim_loader.h"
#include "platform/simnet/sim_printing.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds JSON texts to ParseNetwork and checks either the network they build or the message that
// refuses them. A good description is read back through the network's own calls, as a window would
// read it; a bad one must give null and an error that starts with the place of the mistake, such
// as trees[0].objects[0].jobs[0]. The bad ones are rows of a table run by one parameterized test,
// and the tests after it cover the accepted ends of the number ranges and the built-in demo.
TEST(NetworkDescription, BuildsTreesContainersQueuesAndJobs) {
  QString error;
  // The raw string leaves backslashes alone, so the doubled ones are JSON's escapes: the host
  // server is read as NDS:\\SECOND\ACME\FS1.
  const auto net = simnet::ParseNetwork(R"({
    "preferredTree": "SECOND",
    "advertisedTrees": ["B", "A", "B"],
    "trees": [
      {"name": "FIRST"},
      {"name": "SECOND", "objects": [
        {"name": "ACME", "class": "Organization", "objects": [
          {"name": "JSMITH", "class": "User"},
          {"name": "Q1", "class": "Queue", "description": "Sales", "hostServer": "NDS:\\\\SECOND\\ACME\\FS1",
           "paused": true, "acceptingJobs": false,
           "jobs": [{"id": "00A1", "owner": "NDS:\\\\SECOND\\ACME\\JSMITH", "description": "Letter",
                     "banner": "JS", "size": 2048, "entryTime": "2026-12-21T09:05:07", "flags": 72,
                     "status": "User Hold"}]}]}]}]})",
                                        &error);
  ASSERT_TRUE(net) << error.toStdString();
  EXPECT_EQ(net->PreferredTree(), "SECOND");
  // The advertised names come back as written, in their order and with the repeated B, though no
  // tree called A or B is described.
  EXPECT_EQ(net->TreeNames(), (QStringList{"B", "A", "B"}));
  // Asked for in lower case: names match whatever their case, and the full name comes back spelled
  // as in the description.
  const network::QueueState q1 = net->Queue(QStringLiteral("NDS:\\\\second\\acme\\q1"), network::Reading::Kept);
  EXPECT_EQ(q1.fullName, "NDS:\\\\SECOND\\ACME\\Q1");
  EXPECT_EQ(q1.description, "Sales");
  EXPECT_TRUE(q1.paused);
  EXPECT_FALSE(q1.accepting);
  const auto jobs = *net->Jobs(q1.fullName, network::Reading::Kept);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].flags, 72);
  EXPECT_EQ(jobs[0].size, 2048);
  // The text has no offset and a QDateTime made from a date and a time is local, so the loader
  // must read it as local time.
  EXPECT_EQ(jobs[0].entryTime, QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7)));
  const auto top = net->List(QStringLiteral("SECOND"), {QStringLiteral("ACME")});
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].objectClass, network::ObjectClass::User);
  EXPECT_EQ(top[1].objectClass, network::ObjectClass::Queue);
}

// One wrong description and the whole message it must give. The text is a std::string because
// OneJob puts some of them together at run time.
struct BadCase {
  const char* name;
  std::string json;
  const char* message;
};

// A description of one queue holding one job with these fields.
std::string OneJob(const char* fields) {
  // The fields land inside the only job, so "id": 5 gives ..."jobs": [{"id": 5}]... and a mistake
  // in them is reported at trees[0].objects[0].jobs[0].
  return std::string(R"({"trees": [{"name": "T", "objects": [{"name": "Q", "class": "Queue", "jobs": [{)") + fields +
         "}]}]}]}";
}

// GoogleTest finds this by the type of its argument, so it has to stay in BadCase's namespace; a
// failing row then shows its JSON.
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name << ": " << c.json; }

class BadDescriptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadDescriptions, AreRefusedWithAMessageThatSaysWhere) {
  QString error;
  EXPECT_EQ(simnet::ParseNetwork(QByteArray::fromStdString(GetParam().json), &error), nullptr);
  EXPECT_EQ(error, QString::fromUtf8(GetParam().message));
}

// The number rows pin the order of the checks. 1.5 is refused as not whole, while 1e300 is whole
// and is refused for its range. 4294967304 is 2^32 + 8: cut to 32 bits it would be 8 and pass as
// flags, so the range has to be checked before the value is narrowed.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, BadDescriptions,
    ::testing::Values(
        BadCase{"Empty", "", "not valid JSON at byte 0: illegal value"},
        BadCase{"NotAnObject", "[1]", "the description: must be an object"},
        BadCase{"TreesNotAList", R"({"trees": {}})", "the description: \"trees\" must be a list"},
        BadCase{"TreeWithoutName", R"({"trees": [{}]})", "trees[0]: \"name\" must be a text"},
        BadCase{"UnknownClass", R"({"trees": [{"name": "T", "objects": [{"name": "Q", "class": "Qeue"}]}]})",
                "trees[0].objects[0]: unknown class \"Qeue\""},
        BadCase{"IdNotAText", OneJob(R"("id": 5)"), "trees[0].objects[0].jobs[0]: \"id\" must be a text"},
        BadCase{"PausedNotTrueOrFalse",
                R"({"trees": [{"name": "T", "objects": [{"name": "Q", "class": "Queue", "paused": "yes"}]}]})",
                "trees[0].objects[0]: \"paused\" must be true or false"},
        BadCase{"SizeNotWhole", OneJob(R"("id": "1", "size": 1.5)"),
                "trees[0].objects[0].jobs[0]: \"size\" must be a whole number"},
        BadCase{"EntryTimeNotIso", OneJob(R"("id": "1", "entryTime": "noon")"),
                "trees[0].objects[0].jobs[0]: \"entryTime\" must be an ISO date and time"},
        // Numbers out of range, which have no integer to hold them.
        BadCase{"SizeHuge", OneJob(R"("id": "1", "size": 1e300)"),
                "trees[0].objects[0].jobs[0]: \"size\" must be a whole number from 0 to 9007199254740992"},
        BadCase{"SizeHugeNegative", OneJob(R"("id": "1", "size": -1e300)"),
                "trees[0].objects[0].jobs[0]: \"size\" must be a whole number from 0 to 9007199254740992"},
        BadCase{"SizeBeyondExactDoubles", OneJob(R"("id": "1", "size": 9223372036854775807)"),
                "trees[0].objects[0].jobs[0]: \"size\" must be a whole number from 0 to 9007199254740992"},
        BadCase{"SizeNegative", OneJob(R"("id": "1", "size": -1)"),
                "trees[0].objects[0].jobs[0]: \"size\" must be a whole number from 0 to 9007199254740992"},
        BadCase{"FlagsBeyond32Bits", OneJob(R"("id": "1", "flags": 4294967304)"),
                "trees[0].objects[0].jobs[0]: \"flags\" must be a whole number from 0 to 255"},
        BadCase{"FlagsAbove255", OneJob(R"("id": "1", "flags": 256)"),
                "trees[0].objects[0].jobs[0]: \"flags\" must be a whole number from 0 to 255"},
        BadCase{"ReasonsNotTexts", OneJob(R"("id": "1", "stateReasons": [1])"),
                "trees[0].objects[0].jobs[0]: \"stateReasons\" must be a list of texts"},
        BadCase{
            "AuthInfoNotAList",
            R"({"trees": [{"name": "T", "objects": [{"name": "Q", "class": "Queue", "authInfoRequired": "password"}]}]})",
            "trees[0].objects[0]: \"authInfoRequired\" must be a list"}),
    testing_support::RowName());

TEST(NetworkDescription, NumbersAtTheEndsOfTheirRangesLoad) {
  QString error;
  const auto net = simnet::ParseNetwork(R"({"trees": [{"name": "T", "objects": [{"name": "Q", "class": "Queue",
      "jobs": [{"id": "1", "size": 9007199254740992, "flags": 255}, {"id": "2", "size": 0, "flags": 0}]}]}]})",
                                        &error);
  ASSERT_TRUE(net) << error.toStdString();
  const auto jobs = *net->Jobs(QStringLiteral("NDS:\\\\T\\Q"), network::Reading::Kept);
  ASSERT_EQ(jobs.size(), 2u);
  // 2^53 is 9007199254740992, up to which a double holds every whole number exactly. The shift
  // needs the qint64, as an int is too narrow for it.
  EXPECT_EQ(jobs[0].size, qint64{1} << 53);
  EXPECT_EQ(jobs[0].flags, 255);
  EXPECT_EQ(jobs[1].size, 0);
  EXPECT_EQ(jobs[1].flags, 0);
}

TEST(NetworkDescription, TheDemoIsAliveAndHasSeveralTrees) {
  const auto demo = simnet::OpenDemoNetwork();
  ASSERT_TRUE(demo);
  EXPECT_GE(demo->TreeNames().size(), 2);
  EXPECT_EQ(demo->PreferredTree(), "ACME_TREE");
  EXPECT_NE(dynamic_cast<simnet::LiveNetwork*>(demo.get()), nullptr);
}

}  // namespace
