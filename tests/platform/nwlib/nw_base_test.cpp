// The directory connection component and the list of trees: the preferred tree shared by every
// component, the context a component lists from, and what is read when no directory answers.

#include "platform/nwlib/nw_base.h"
#include "platform/nwlib/nw_trees.h"
#include "tests/support/fixture_network.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace testing_support;
using network::ObjectClass;
using nwlib::TNWBase;
using nwlib::TNWContextFlag;
using testing_support::PrintTo;

// Checks what the directory component and the tree list read from a simulated network, in normal
// use and when the network, the directory or a single listing fails. The preferred tree is shared
// by the components, while each component's context stays with the tree it was made in, so the
// order of making components and writing the tree matters in these tests. Failures show up as
// empty results, not as exceptions. Names() cuts listed entries down to their names for
// comparison, in the order they were listed.
QStringList Names(const std::vector<network::DirEntry>& entries) {
  QStringList names;
  for (const auto& entry : entries) names << entry.name;
  return names;
}

struct TreeNamesCase {
  const char* name;
  std::optional<QStringList> advertised;  // none: as the trees are
  bool directory;
  QStringList expected;
};

class TreeNames : public ::testing::TestWithParam<TreeNamesCase> {};

// An advertised list takes the place of the trees' own names T and U and comes back as given: B,
// A, B, a is neither sorted nor merged, and case is kept. With the directory off the result is
// empty even though two names are advertised.
TEST_P(TreeNames, AreThoseTheNetworkAdvertisesRepeatsIncluded) {
  simnet::SimNetwork& net = InstallFixtureNetwork();
  net.AddTree(QStringLiteral("U"));
  if (GetParam().advertised) net.SetAdvertisedTrees(*GetParam().advertised);
  net.SetDirectoryAvailable(GetParam().directory);
  EXPECT_EQ(nwlib::NWTreeNames(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, TreeNames,
    ::testing::Values(TreeNamesCase{"AsTheTreesAre", std::nullopt, true, {"T", "U"}},
                      TreeNamesCase{"RepeatsKept", QStringList{"B", "A", "B", "a"}, true, {"B", "A", "B", "a"}},
                      TreeNamesCase{"NoneAdvertised", QStringList{}, true, {}},
                      TreeNamesCase{"NoDirectory", QStringList{"B", "A"}, false, {}}),
    testing_support::RowName());

// With no network installed the write must pass quietly too, not only the reads.
TEST(TreeNamesWithoutNetwork, AreEmpty) {
  network::InstallNetwork(nullptr);
  EXPECT_TRUE(nwlib::NWTreeNames().isEmpty());
  TNWBase base;
  EXPECT_EQ(base.NDSPreferredTree(), "");
  base.SetNDSPreferredTree(QStringLiteral("T"));
  EXPECT_TRUE(base.List({}).empty());
}

class NWBaseTest : public ::testing::Test {
 protected:
  // Each test gets a newly installed network, so changes do not carry over. The queue in U makes
  // the trees tell themselves apart: the root of T lists ACME, that of U lists GLOBEX.
  void SetUp() override {
    net = &InstallFixtureNetwork();
    net->AddQueue(QStringLiteral("NDS:\\\\U\\GLOBEX\\HQ\\HQ_LASER"));
  }
  simnet::SimNetwork* net = nullptr;
};

TEST_F(NWBaseTest, ANewComponentStartsAtTheRootWithTheDefaultFlags) {
  const TNWBase base;
  EXPECT_EQ(base.NDSContextName(), "[Root]");
  EXPECT_EQ(base.NDSContextFlags(),
            TNWContextFlag::DereferenceAliases | TNWContextFlag::TranslateStrings | TNWContextFlag::CanonicalizeNames);
  EXPECT_EQ(base.ContextTree(), "T");
  // An empty name lists the context itself. A listing goes one level deep, so ACME gives SALES and
  // Q2 but not Q1, which lies in SALES.
  EXPECT_EQ(Names(base.List({})), QStringList{"ACME"});
  EXPECT_EQ(Names(base.List({"ACME"})), (QStringList{"SALES", "Q2"}));
}

TEST_F(NWBaseTest, WritingThePreferredTreeReachesEveryComponentButNotAnOldContext) {
  // Must be made before the write, so that its context is bound to T.
  TNWBase older;
  TNWBase writer;
  writer.SetNDSPreferredTree(QStringLiteral("U"));
  EXPECT_EQ(older.NDSPreferredTree(), "U");
  EXPECT_EQ(net->PreferredTree(), "U");
  // A context is bound to the tree it was made in; a component made now starts in the new one.
  EXPECT_EQ(Names(older.List({})), QStringList{"ACME"});
  const TNWBase newer;
  EXPECT_EQ(newer.ContextTree(), "U");
  EXPECT_EQ(Names(newer.List({})), QStringList{"GLOBEX"});
}

// The dotted name runs from the innermost container outwards: .SALES.ACME is SALES within ACME.
// The root is also recognised in small letters.
TEST_F(NWBaseTest, ADottedContextListsBelowThatContainer) {
  TNWBase base;
  base.SetNDSContextName(QStringLiteral(".SALES.ACME"));
  EXPECT_EQ(Names(base.List({})), QStringList{"Q1"});
  base.SetNDSContextName(QStringLiteral("[root]"));
  EXPECT_EQ(Names(base.List({})), QStringList{"ACME"});
}

TEST_F(NWBaseTest, WithoutADirectoryEverythingReadsEmptyAndWritesChangeNothing) {
  // Made while the directory still answers, so this one has a context in T and must list nothing
  // all the same.
  TNWBase made_before;
  net->SetDirectoryAvailable(false);
  TNWBase base;
  EXPECT_EQ(base.NDSPreferredTree(), "");
  EXPECT_EQ(base.ContextTree(), "");
  base.SetNDSPreferredTree(QStringLiteral("U"));
  EXPECT_TRUE(made_before.List({}).empty());
  EXPECT_TRUE(base.List({}).empty());
  net->SetDirectoryAvailable(true);
  // T and not U: the write made without a directory was dropped, not kept for later.
  EXPECT_EQ(base.NDSPreferredTree(), "T");
}

TEST_F(NWBaseTest, AListingThatFailsIsEmpty) {
  // Here the directory is available and only the listing fails, so a caller cannot tell a failed
  // listing from an empty container.
  net->Fail(simnet::Operation::List, QStringLiteral("The directory is busy."));
  EXPECT_TRUE(TNWBase().List({}).empty());
}

}  // namespace
