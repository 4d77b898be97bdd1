// The read-error box of an update pass that runs while a modal window is open: the user answers it
// with a click through the window system, and the modal window under it stays usable.

#include "tests/monitor/scheduling/scheduling_fixture.h"
#include "tests/support/named_cases.h"
#include "tests/support/window_clicks.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

using namespace scheduling_testing;
using testing_support::kQ1;
using testing_support::ModalAnswerer;
using testing_support::PrintTo;

struct ModalRow {
  const char* name;
  QPushButton* TMain::*button;  // the main window's button that opens the modal window
  ui::ModalKind kind;
};


class BoxOverModal : public SchedulingTest, public ::testing::WithParamInterface<ModalRow> {};

TEST_P(BoxOverModal, TakesTheUsersClickAndLeavesTheWindowUnderItUsable) {
  const ModalRow& row = GetParam();
  Start();
  net->Fail(simnet::Operation::Jobs, QStringLiteral("Queue gone"), kQ1);
  ui::ModalWindow modal;
  bool underTakesClicks = false;
  bool answeredByClick = false;
  answers.Then([&](const ui::ModalWindow& window) {
    modal = window;
    main->Timer1->SetInterval(50);  // a tick comes soon and its pass fails on Q1
  });
  answers.Then([&](const ui::ModalWindow& box) {
    underTakesClicks = testing_support::TakesUserClicks(modal.widget);
    testing_support::ClickAsUser(static_cast<QMessageBox*>(box.widget)->button(QMessageBox::Ok));
    answeredByClick = !box.widget->isVisible();
    if (!answeredByClick) ModalAnswerer::Dismiss(box);
    ModalAnswerer::Dismiss(modal);
  });
  (main.get()->*row.button)->click();

  ASSERT_EQ(answers.Seen().size(), 2U);
  EXPECT_EQ(answers.Seen()[0].kind, row.kind);
  EXPECT_EQ(answers.Seen()[1].kind, ui::ModalKind::OwnerlessBox);
  EXPECT_EQ(answers.Seen()[1].text, QStringLiteral("Could not read Queue because:\rQueue gone"));
  EXPECT_TRUE(answeredByClick) << "the user's click did not reach the box";
  EXPECT_TRUE(underTakesClicks) << "the box blocked the window under it";
  EXPECT_EQ(testing_support::TreeTexts(*main), QStringList{QStringLiteral("Q2")});
}

// With no modal window open, the main window under the box takes clicks, and so does the box.
TEST_F(SchedulingTest, TheReadErrorBoxLeavesTheMainWindowUsable) {
  Start();
  main->show();
  net->Fail(simnet::Operation::Jobs, QStringLiteral("Queue gone"), kQ1);
  bool mainTakesClicks = false;
  bool answeredByClick = false;
  answers.Then([&](const ui::ModalWindow& box) {
    mainTakesClicks = testing_support::TakesUserClicks(main.get());
    testing_support::ClickAsUser(static_cast<QMessageBox*>(box.widget)->button(QMessageBox::Ok));
    answeredByClick = !box.widget->isVisible();
    if (!answeredByClick) ModalAnswerer::Dismiss(box);
  });
  main->UpdateButton->click();
  ASSERT_EQ(answers.Count(ui::ModalKind::OwnerlessBox), 1);
  EXPECT_TRUE(answeredByClick);
  EXPECT_TRUE(mainTakesClicks);
}

INSTANTIATE_TEST_SUITE_P(Windows, BoxOverModal,
                         ::testing::Values(ModalRow{"AddQueueDialog", &TMain::AddQueueButton, ui::ModalKind::Dialog},
                                           ModalRow{"OpenFileDialog", &TMain::LoadButton, ui::ModalKind::Dialog},
                                           ModalRow{"SaveFileDialog", &TMain::SaveButton, ui::ModalKind::Dialog},
                                           ModalRow{"AboutBox", &TMain::AboutButton, ui::ModalKind::MessageBox}),
                         testing_support::RowName());

}  // namespace
