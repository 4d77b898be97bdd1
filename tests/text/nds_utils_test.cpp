#include "text/nds_utils.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

struct DottedCase {
  const char* tree;
  const char* dotted;
  const char* path;
};

void PrintTo(const DottedCase& c, std::ostream* os) { *os << c.tree << " " << c.dotted; }

class DottedToPath : public ::testing::TestWithParam<DottedCase> {};

TEST_P(DottedToPath, BuildsThePathInTheTree) {
  const DottedCase& c = GetParam();
  EXPECT_EQ(DottedToNDSPath(QString::fromUtf8(c.tree), QString::fromUtf8(c.dotted)), QString::fromUtf8(c.path));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, DottedToPath,
    ::testing::Values(DottedCase{"Tree", ".xx.yy.zz", R"(NDS:\\Tree\zz\yy\xx)"},
                      DottedCase{"Tree", "xx.yy.zz", R"(NDS:\\Tree\zz\yy\xx)"},
                      DottedCase{"Tree", "a..b", R"(NDS:\\Tree\b\\a)"},
                      DottedCase{"Tree", "a.b.", R"(NDS:\\Tree\\b\a)"},
                      DottedCase{"Tree", "..a.b", R"(NDS:\\Tree\b\a\)"},
                      DottedCase{"Tree", ".", R"(NDS:\\Tree\)"},
                      DottedCase{"T", ".Q1.SALES.ACME", R"(NDS:\\T\ACME\SALES\Q1)"},
                      DottedCase{"", ".xx.yy", ""},
                      DottedCase{"Tree", "", ""},
                      DottedCase{"Tree", R"(NDS:\\Tree\YourOU\Queue)", R"(NDS:\\Tree\NDS:\\Tree\YourOU\Queue)"}));

struct PathCase {
  const char* path;
  const char* dotted;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.path; }

class PathToDotted : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathToDotted, GivesTheDottedNameWithoutLeadingDot) {
  EXPECT_EQ(NDSPathToDotted(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().dotted));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, PathToDotted,
    ::testing::Values(PathCase{R"(NDS:\\Tree\YourOU\YourContext\Queue)", "Queue.YourContext.YourOU"},
                      PathCase{R"(NDS:\\Tree\zz\yy\xx)", "xx.yy.zz"},
                      PathCase{"", ""},
                      PathCase{R"(NDS:\\Tree)", "Tree"},
                      PathCase{R"(NDS:\\Tree\)", ""},
                      PathCase{R"(NDS:\\T\a\b\)", ".b.a"},
                      PathCase{R"(NDS:\\T\a\\b)", "b..a"},
                      PathCase{R"(nds:\\T\ACME\Q2)", "Q2.ACME"},
                      PathCase{R"(xxNDS:\\T\A\Q)", "Q.A.T."}));

TEST(CutText, NeverSplitsACharacter) {
  const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // one character, two UTF-16 units
  EXPECT_EQ(CutText(QStringLiteral("abc"), 30), QStringLiteral("abc"));
  EXPECT_EQ(CutText(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
  EXPECT_EQ(CutText(QStringLiteral("ab") + clef, 3), QStringLiteral("ab"));
  EXPECT_EQ(CutText(QStringLiteral("a") + clef, 3), QStringLiteral("a") + clef);
}

}  // namespace
