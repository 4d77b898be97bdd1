// A server's texts made safe to show: every character that would break a line, end a text early or
// turn its order round is shown as the stand-in, one for one; all else stays.

#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"
#include "text/safe_text.h"

#include <gtest/gtest.h>

namespace {

using testing_support::PrintTo;

// A QChar rather than the bare char16_t, so that it can be joined to strings and repeated by
// QString's constructor in the rows below.
const QChar kStand(text::kStandIn);

struct SafeCase {
  const char* name;
  QString text;
  QString shown;
};


class SafeTexts : public ::testing::TestWithParam<SafeCase> {};

TEST_P(SafeTexts, ShowEveryUnsafeCharacterAsTheStandIn) {
  const QString shown = text::SafeText(GetParam().text);
  EXPECT_EQ(shown, GetParam().shown);
  EXPECT_EQ(shown.size(), GetParam().text.size());
  EXPECT_EQ(text::SafeText(shown), shown) << "safe texts stay as they are";
}

// Takes the count explicitly because a length found by searching for the terminator would stop at
// an embedded NUL: u"a\0b" with 3 keeps the b. The cast relies on QChar being a single UTF-16
// unit.
QString With(const char16_t* units, qsizetype count) { return QString(reinterpret_cast<const QChar*>(units), count); }

// The rows that stay guard against ranges drawn too wide: the joiner U+200D sits right before the
// mark U+200E, and U+00A0 comes soon after the last C1 control, U+009F. Characters outside the
// basic plane are tested unit by unit as surrogates, none of which lies in an unsafe range.
INSTANTIATE_TEST_SUITE_P(
    Characters, SafeTexts,
    ::testing::Values(
        SafeCase{"Plain", QStringLiteral("Report 2026 & notes"), QStringLiteral("Report 2026 & notes")},
        SafeCase{"CrLf", QStringLiteral("one\r\ntwo"), QStringLiteral("one") + kStand + kStand + QStringLiteral("two")},
        SafeCase{"Nul", With(u"a\0b", 3), QStringLiteral("a") + kStand + QStringLiteral("b")},
        SafeCase{"TabEscapeAndDel", QStringLiteral("\t\x1b[2J\x7f"), QString(kStand) + kStand + "[2J" + kStand},
        SafeCase{"C1", QStringLiteral("a\u0085b\u009bc\u0080"),
                 QStringLiteral("a") + kStand + "b" + kStand + "c" + kStand},
        SafeCase{"RightToLeftOverrideBeforeAName", QStringLiteral("\u202Egpj.exe"), kStand + QStringLiteral("gpj.exe")},
        SafeCase{"EmbeddingsOverridesAndTheirEnd", QStringLiteral("\u202A\u202B\u202C\u202D\u202E"),
                 QString(5, kStand)},
        SafeCase{"Isolates", QStringLiteral("\u2066x\u2067y\u2068z\u2069"),
                 kStand + QStringLiteral("x") + kStand + "y" + kStand + "z" + kStand},
        SafeCase{"Marks", QStringLiteral("\u200E\u200F\u061C"), QString(3, kStand)},
        SafeCase{"LineAndParagraphSeparators", QStringLiteral("a\u2028b\u2029"),
                 QStringLiteral("a") + kStand + "b" + kStand},
        SafeCase{"LettersOfEveryScriptStay",
                 QStringLiteral("Zoë \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 \u65E5\u672C"),
                 QStringLiteral("Zoë \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 \u65E5\u672C")},
        SafeCase{"CharactersOutsideTheBasicPlaneAndJoinersStay",
                 QStringLiteral("\U0001F469\u200D\U0001F4BB \u00A0\uFFFD"),
                 QStringLiteral("\U0001F469\u200D\U0001F4BB \u00A0\uFFFD")},
        SafeCase{"Empty", QString(), QString()}),
    testing_support::RowName());

}  // namespace
