// A value that copies share: a change to one copy never shows in another, and values made apart
// are equal when their contents are.

#include "platform/network/print_network.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

using Details = network::SharedValue<network::JobDetails>;

Details WithBanner(const QString& banner) {
  network::JobDetails details;
  details.banner = banner;
  return Details(details);
}

TEST(SharedValue, CopiesHoldOneValueAndAChangeGoesToTheChangedCopyAlone) {
  const Details kept = WithBanner(QStringLiteral("start"));
  Details copy = kept;
  EXPECT_TRUE(copy.SameAs(kept));
  copy.Edit().banner = QStringLiteral("changed");
  EXPECT_EQ(kept->banner, QStringLiteral("start"));
  EXPECT_EQ(copy->banner, QStringLiteral("changed"));
  EXPECT_FALSE(copy.SameAs(kept));
  EXPECT_NE(copy, kept);

  // A copy no other shares is changed where it is.
  Details alone = WithBanner(QStringLiteral("alone"));
  const network::JobDetails* before = &*alone;
  alone.Edit().holdUntil = QStringLiteral("no-hold");
  EXPECT_EQ(&*alone, before);
}

TEST(SharedValue, ValuesMadeApartAreEqualByTheirContents) {
  EXPECT_EQ(WithBanner(QStringLiteral("a")), WithBanner(QStringLiteral("a")));
  EXPECT_FALSE(WithBanner(QStringLiteral("a")).SameAs(WithBanner(QStringLiteral("a"))));
  EXPECT_NE(WithBanner(QStringLiteral("a")), WithBanner(QStringLiteral("b")));
  EXPECT_EQ(Details(), WithBanner(QString())) << "a value given is equal to the default it equals";
}

TEST(SharedValue, ValuesNeverGivenShareTheDefaultWhichAChangeLeavesAlone) {
  Details changed;
  const Details untouched;
  EXPECT_TRUE(changed.SameAs(untouched));
  changed.Edit().mediaProgress = 40;
  EXPECT_EQ(untouched->mediaProgress, -1);
  EXPECT_EQ(Details()->mediaProgress, -1) << "the default of later values is as it was";
  EXPECT_EQ(changed->mediaProgress, 40);

  // Jobs copied keep one another's details apart in the same way.
  network::Job first;
  first.details = WithBanner(QStringLiteral("JS"));
  network::Job second = first;
  second.details.Edit().stateReasons = {QStringLiteral("job-printing")};
  EXPECT_TRUE(first.details->stateReasons.isEmpty());
  EXPECT_NE(first, second);
  second.details.Edit().stateReasons.clear();
  EXPECT_EQ(first, second);
}

}  // namespace
