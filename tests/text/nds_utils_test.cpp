/*
 * Checks the conversions between dotted names and NDS paths in both directions, and the cutting of
 * texts. Each direction has its own table of rows and a parameterized test that converts one row
 * and compares the whole result. The two tables are not mirror images: a leading dot is lost on
 * the way to a path, and empty parts are kept, so odd inputs have exact expected outputs too.
 */
#include "text/nds_utils.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

struct DottedCase {
  const char* name;
  const char* tree;
  const char* dotted;
  const char* path;
};

// Found by GoogleTest through argument-dependent lookup, so it has to stay in the namespace of
// DottedCase.
void PrintTo(const DottedCase& c, std::ostream* os) {
  *os << c.name << ": \"" << c.dotted << "\" in \"" << c.tree << '"';
}

class DottedToPath : public ::testing::TestWithParam<DottedCase> {};

TEST_P(DottedToPath, BuildsThePathInTheTree) {
  const DottedCase& c = GetParam();
  EXPECT_EQ(DottedToNDSPath(QString::fromUtf8(c.tree), QString::fromUtf8(c.dotted)), QString::fromUtf8(c.path));
}

INSTANTIATE_TEST_SUITE_P(Examples, DottedToPath,
                         ::testing::Values(DottedCase{"LeadingDot", "Tree", ".xx.yy.zz", R"(NDS:\\Tree\zz\yy\xx)"},
                                           DottedCase{"NoLeadingDot", "Tree", "xx.yy.zz", R"(NDS:\\Tree\zz\yy\xx)"},
                                           DottedCase{"EmptyPart", "Tree", "a..b", R"(NDS:\\Tree\b\\a)"},
                                           DottedCase{"TrailingDot", "Tree", "a.b.", R"(NDS:\\Tree\\b\a)"},
                                           DottedCase{"TwoLeadingDots", "Tree", "..a.b", R"(NDS:\\Tree\b\a\)"},
                                           DottedCase{"DotAlone", "Tree", ".", R"(NDS:\\Tree\)"},
                                           DottedCase{"ThreeParts", "T", ".Q1.SALES.ACME", R"(NDS:\\T\ACME\SALES\Q1)"},
                                           DottedCase{"NoTree", "", ".xx.yy", ""}, DottedCase{"NoName", "Tree", "", ""},
                                           DottedCase{"PathIsNoDottedName", "Tree", R"(NDS:\\Tree\YourOU\Queue)",
                                                      R"(NDS:\\Tree\NDS:\\Tree\YourOU\Queue)"}),
                         testing_support::RowName());

struct PathCase {
  const char* name;
  const char* path;
  const char* dotted;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name << ": \"" << c.path << '"'; }

class PathToDotted : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathToDotted, GivesTheDottedNameWithoutLeadingDot) {
  EXPECT_EQ(NDSPathToDotted(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().dotted));
}

// The first six characters are skipped without being compared, then everything through the next
// backslash as the tree. That is why a lower-case prefix works, and why "xxNDS:\\T\A\Q" loses only
// "xxNDS:" and then one backslash, leaving "\T\A\Q" to be reversed into "Q.A.T.". With no
// backslash after the tree, the tree itself is taken for the name.
INSTANTIATE_TEST_SUITE_P(Examples, PathToDotted,
                         ::testing::Values(PathCase{"FourParts", R"(NDS:\\Tree\YourOU\YourContext\Queue)",
                                                    "Queue.YourContext.YourOU"},
                                           PathCase{"ThreeParts", R"(NDS:\\Tree\zz\yy\xx)", "xx.yy.zz"},
                                           PathCase{"Empty", "", ""}, PathCase{"TreeOnly", R"(NDS:\\Tree)", "Tree"},
                                           PathCase{"TreeWithBackslash", R"(NDS:\\Tree\)", ""},
                                           PathCase{"EmptyLastPart", R"(NDS:\\T\a\b\)", ".b.a"},
                                           PathCase{"EmptyMiddlePart", R"(NDS:\\T\a\\b)", "b..a"},
                                           PathCase{"LowerCasePrefix", R"(nds:\\T\ACME\Q2)", "Q2.ACME"},
                                           PathCase{"PrefixNotAtTheStart", R"(xxNDS:\\T\A\Q)", "Q.A.T."}),
                         testing_support::RowName());

// The length counts UTF-16 units. "ab" plus the clef has four, and a cut at 3 would keep half of
// the pair, so only two remain; "a" plus the clef has exactly three and stays whole.
TEST(CutText, NeverSplitsACharacter) {
  const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // one character, two UTF-16 units
  EXPECT_EQ(CutText(QStringLiteral("abc"), 30), QStringLiteral("abc"));
  EXPECT_EQ(CutText(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
  EXPECT_EQ(CutText(QStringLiteral("ab") + clef, 3), QStringLiteral("ab"));
  EXPECT_EQ(CutText(QStringLiteral("a") + clef, 3), QStringLiteral("a") + clef);
}

}  // namespace
