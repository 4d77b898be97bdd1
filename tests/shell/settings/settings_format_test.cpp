// The settings file's format by itself: the lines written, and reading back what was written.

#include "shell/settings_format.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(SettingsFormat, WritesHeaderAndQueueLines) {
  struct Case {
    QString line;
    QString expected;
  };
  const Case cases[] = {
      {SettingsHeaderLine(2), "SWD1.5=Update=2,"},
      {SettingsHeaderLine(0), "SWD1.5=Update=0,"},
      {SettingsHeaderLine(-5), "SWD1.5=Update=-5,"},
      {SettingsHeaderLine(-2147483647 - 1), "SWD1.5=Update=-2147483648,"},
      {SettingsQueueLine({"Q", false, false}), "Q="},
      {SettingsQueueLine({"Q", true, false}), "Q=Expanded,"},
      {SettingsQueueLine({"Q", false, true}), "Q=UseDefaults,"},
      {SettingsQueueLine({"Q", true, true}), "Q=Expanded,UseDefaults,"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.line, c.expected);
}

TEST(SettingsFormat, EveryLineEndsWithCrLfAndTextIsUtf8WithoutMark) {
  EXPECT_EQ(SettingsFileBytes({"A", QStringLiteral("\u00c4="), ""}), QByteArray("A\r\n\xc3\x84=\r\n\r\n"));
  EXPECT_EQ(SettingsFileBytes({}), QByteArray());
}

// Line ends and the NUL byte, seen in the lines themselves: in a loaded file an extra empty line
// would only be skipped, so a line end counted twice shows here alone.
TEST(SettingsFormat, SplitsLinesAtEachKindOfLineEnd) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view bytes;
    QStringList lines;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"", {}},
      {"a\r\nb\0c\r\nd"sv, {"a", "b"}},
      {"\0a"sv, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingsFileLines(QByteArrayView(c.bytes.data(), static_cast<qsizetype>(c.bytes.size()))), c.lines)
        << c.bytes;
  }
}

// Whatever was saved reads back the same, at the limits of the period too.
TEST(SettingsFormat, ReadsBackWhatWasWritten) {
  const TSettingsContent contents[] = {
      {2, {}},
      {-2147483647 - 1, {{"NDS:\\\\T\\A\\Q1", true, true}, {"", false, false}}},
      {2147483647, {{QStringLiteral("\u00dcber"), false, true}, {"q", true, false}, {"q", true, false}}},
  };
  for (const TSettingsContent& content : contents) {
    QStringList lines{SettingsHeaderLine(*content.Period)};
    for (const TSettingsQueue& queue : content.Queues) lines << SettingsQueueLine(queue);
    EXPECT_EQ(ReadSettings(SettingsFileBytes(lines)), content) << lines.join('|').toStdString();
  }
}

TEST(SettingsFormat, InvalidBytesBecomeReplacementCharacters) {
  const auto content = ReadSettings("SWD1.5=Update=5,\r\nQ\xff=\r\n");
  ASSERT_TRUE(content);
  ASSERT_EQ(content->Queues.size(), 1U);
  EXPECT_EQ(content->Queues[0].Name, QStringLiteral("Q\ufffd"));
}

}  // namespace
