// Texts cut to what a window shows: lines to their length, on a character boundary, and texts to
// their number of lines.

#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"
#include "text/shown_text.h"

#include <gtest/gtest.h>

namespace {

using testing_support::PrintTo;

const QString kClef = QStringLiteral("\U0001D11E");  // one character of two UTF-16 units
// Takes one unit of the shown length, so a cut line of 255 has room for 254 units of its own text.
const QChar kCut(text::kEllipsis);

QString Repeated(char letter, qsizetype count) { return QString(count, QLatin1Char(letter)); }

struct LineCase {
  const char* name;
  QString line;
  QString shown;
};


class ShownLines : public ::testing::TestWithParam<LineCase> {};

// The bound is checked apart from the text, so a row whose expected value is itself too long still
// fails.
TEST_P(ShownLines, AreCutToTheLengthOfALineOnACharacterBoundary) {
  EXPECT_EQ(text::ShownLine(GetParam().line), GetParam().shown);
  EXPECT_LE(text::ShownLine(GetParam().line).size(), text::kShownLineLength);
}

// A cut falls after 254 units. With 253 letters before it, the clef would lose its second half
// there, so it is dropped whole and the result has 254 units with the ellipsis; with 252 letters
// it just fits, and the result has 255. In the row of pairs, 127 clefs fill the 254 units exactly.
INSTANTIATE_TEST_SUITE_P(
    Lines, ShownLines,
    ::testing::Values(
        LineCase{"Empty", QString(), QString()},
        LineCase{"Short", QStringLiteral("Q1.SALES.ACME"), QStringLiteral("Q1.SALES.ACME")},
        LineCase{"AtTheLength", Repeated('a', 255), Repeated('a', 255)},
        LineCase{"OneLonger", Repeated('a', 256), Repeated('a', 254) + kCut},
        LineCase{"Huge", Repeated('a', 20'000'000), Repeated('a', 254) + kCut},
        LineCase{"PairAcrossTheCut", Repeated('a', 253) + kClef + Repeated('b', 5), Repeated('a', 253) + kCut},
        LineCase{"PairBeforeTheCut", Repeated('a', 252) + kClef + Repeated('b', 5), Repeated('a', 252) + kClef + kCut},
        LineCase{"PairsOnly", QString(kClef).repeated(200), QString(kClef).repeated(127) + kCut}),
    testing_support::RowName());

// The length applies to each line by itself and leaves out its end, so CR, CR LF and LF all come
// through after a cut.
TEST(ShownText, CutsEveryLineAndKeepsItsLineEnd) {
  const QString text = Repeated('a', 300) + "\r" + Repeated('b', 300) + "\r\n" + "short\n" + Repeated('c', 300);
  EXPECT_EQ(text::ShownText(text), Repeated('a', 254) + kCut + "\r" + Repeated('b', 254) + kCut + "\r\n" + "short\n" +
                                       Repeated('c', 254) + kCut);
}

// The line end after the twentieth line opens no further line that would need an ellipsis.
// Anything beyond it does, and a million empty lines still give a single ellipsis.
TEST(ShownText, ShowsTwentyLinesAndAnEllipsisForTheRest) {
  QString twenty;
  for (int line = 0; line < text::kShownLines; ++line) twenty += QStringLiteral("line %1\n").arg(line);
  EXPECT_EQ(text::ShownText(twenty), twenty);
  EXPECT_EQ(text::ShownText(twenty + "one more"), twenty + kCut);
  EXPECT_EQ(text::ShownText(twenty + QString(1'000'000, QLatin1Char('\n'))), twenty + kCut);
  EXPECT_EQ(text::ShownText(twenty.chopped(1)), twenty.chopped(1));
}

}  // namespace
