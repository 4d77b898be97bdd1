// The boxes' icons and their buttons' bitmaps, once the program's windows exist: drawn at twice
// their size where the screen has twice the pixels, not the style's one size scaled up, and the
// ones the Info box shows.

#include "platform/nwlib/info_message.h"
#include "resources/resources.h"
#include "tests/support/named_cases.h"
#include "tests/support/window_test.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using testing_support::PrintTo;

// One standard picture and the side of its square in logical pixels: 32 for the box icons, 16 for
// the button bitmaps.
struct PictureCase {
  const char* name;
  QStyle::StandardPixmap picture;
  int size;
};

// The window fixture is already a gtest Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class BoxPictures : public FixtureWindowTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(BoxPictures, AreDrawnAtTwiceTheirSize) {
  Start({});
  const QSize size(GetParam().size, GetParam().size);
  const QIcon icon = QApplication::style()->standardIcon(GetParam().picture);
  // At ratio 2.0 a side of 32 has to give 64 pixels. Both images are brought to one format, so
  // that the comparison below is about pixels and not about how they are stored.
  const QImage twice = icon.pixmap(size, 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(twice.size(), size * 2);
  // This is what an icon with a single size would look like on such a screen: the 32-pixel picture
  // stretched to 64. A picture equal to it has no drawing of its own at that size.
  const QImage scaledUp = icon.pixmap(size, 1.0)
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32)
                              .scaled(size * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  EXPECT_NE(twice, scaledUp) << "drawn at twice the size, not scaled up";
}

INSTANTIATE_TEST_SUITE_P(Rows, BoxPictures,
                         ::testing::Values(PictureCase{"Information", QStyle::SP_MessageBoxInformation, 32},
                                           PictureCase{"Warning", QStyle::SP_MessageBoxWarning, 32},
                                           PictureCase{"Critical", QStyle::SP_MessageBoxCritical, 32},
                                           PictureCase{"Question", QStyle::SP_MessageBoxQuestion, 32},
                                           PictureCase{"OkButton", QStyle::SP_DialogOkButton, 16},
                                           PictureCase{"CancelButton", QStyle::SP_DialogCancelButton, 16},
                                           PictureCase{"YesButton", QStyle::SP_DialogYesButton, 16},
                                           PictureCase{"NoButton", QStyle::SP_DialogNoButton, 16}),
                         testing_support::RowName());

class InfoBox : public FixtureWindowTest {};

TEST_F(InfoBox, ShowsTheProgramsInformationPicture) {
  Start({});
  QImage shown;
  // The answer is set up before the box opens, because InfoMessage returns after the box is gone.
  // The picture has to be copied out while the box still exists, and dismissing it lets the call
  // return.
  answers.Then([&](const ui::ModalWindow& window) {
    if (auto* box = qobject_cast<QMessageBox*>(window.widget)) shown = box->iconPixmap().toImage();
    ModalAnswerer::Dismiss(window);
  });
  nwlib::InfoMessage(QStringLiteral("Owner:\t\tJSMITH"));
  // Asked for at the size the box showed, so a difference below is one of content, not of size.
  const QPixmap own = resources::BoxPicture(resources::kInformationIcon).pixmap(shown.size());
  // A null image means that no message box came up or that it had no picture.
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), own.toImage().convertToFormat(QImage::Format_ARGB32));
}

}  // namespace
