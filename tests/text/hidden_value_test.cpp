// Values a server withholds are said to be hidden; a value it sent, even an empty one, is shown.

#include "text/hidden_value.h"

#include <gtest/gtest.h>

namespace {

TEST(HiddenValues, AreSaidToBeHiddenAndSentValuesShowAsSent) {
  EXPECT_EQ(text::ShownOrHidden(std::nullopt), "hidden by the server");
  EXPECT_EQ(text::ShownOrHidden(QStringLiteral("Report")), "Report");
  EXPECT_EQ(text::ShownOrHidden(QString()), "");
}

}  // namespace
