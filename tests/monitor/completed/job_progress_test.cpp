// How far a printing job has got: heard in its row's description, shown in its tooltip and Info
// box, while its node's text stays as it is.

#include "monitor/node_descriptions.h"
#include "platform/network/job_status.h"
#include "tests/support/named_cases.h"
#include "tests/support/tree_clicks.h"
#include "tests/support/window_test.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using testing_support::PrintTo;

struct ProgressCase {
  const char* name;
  QString status;
  // Pages done, pages in all and percent done. The page counts use 0 for not known and `media`
  // uses -1, but a `media` of 0 is not worded either: 0 of 10 pages at 0 percent gives an empty
  // text.
  int done, total, media;
  QString message;
  const char* says;
};

class Progress : public ::testing::TestWithParam<ProgressCase> {};

// The text has up to three parts, joined by commas: pages, percent, message. A part that is not
// known drops out with its comma, so 3 of 0 pages gives just "page 3". A job whose status is not
// printing gives an empty text, whatever its figures are.
TEST_P(Progress, SaysWhatThePrinterKnows) {
  network::Job job;
  job.details.Edit().status = GetParam().status;
  job.details.Edit().impressionsCompleted = GetParam().done;
  job.details.Edit().impressions = GetParam().total;
  job.details.Edit().mediaProgress = GetParam().media;
  job.details.Edit().printerMessage = GetParam().message;
  EXPECT_EQ(JobProgressText(job), GetParam().says);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Progress,
    ::testing::Values(ProgressCase{"NothingKnown", network::status::kPrinting, 0, 0, -1, {}, ""},
                      ProgressCase{"NoPageYetIsNotZeroPages", network::status::kPrinting, 0, 10, 0, {}, ""},
                      ProgressCase{"APage", network::status::kPrinting, 3, 0, -1, {}, "page 3"},
                      ProgressCase{"APageOfAll", network::status::kPrinting, 3, 10, -1, {}, "page 3 of 10"},
                      ProgressCase{"Everything", network::status::kPrinting, 3, 10, 40, "Printing page 3",
                                   "page 3 of 10, 40% done, Printing page 3"},
                      ProgressCase{"OnlyTheMessage", network::status::kPrinting, 0, 0, -1, "Warming up", "Warming up"},
                      ProgressCase{"AJobThatIsNotPrinting", network::status::kReady, 3, 10, 40, "Printing page 3", ""}),
    testing_support::RowName());

class PrintingJobRow : public FixtureWindowTest {};

TEST_F(PrintingJobRow, IsHeardShownInItsTooltipAndInfoBoxWithItsTextUnchanged) {
  // Set before the start, so the row begins as a printing job without any progress figures.
  Q1().jobs[0].details.Edit().status = network::status::kPrinting;
  Start({kQ1});
  ShowMainWindow(*main);
  TTreeNode* job = Queue(0)->Child(0);
  // Kept to show that the pass changes the description and the tooltip but not this text.
  const QString text = job->text(0);
  EXPECT_EQ(job->toolTip(0), "") << "nothing known: the tree's own tip";
  Q1().jobs[0].details.Edit().impressionsCompleted = 2;
  Q1().jobs[0].details.Edit().impressions = 5;
  Q1().jobs[0].details.Edit().mediaProgress = 40;
  // The node taken before this pass is used after it, so the pass has to update the row in place
  // and not build a new one.
  main->UpdateQ();
  EXPECT_EQ(job->text(0), text);
  EXPECT_EQ(job->data(0, Qt::AccessibleDescriptionRole).toString(), "printing, page 2 of 5, 40% done");
  EXPECT_EQ(job->toolTip(0), "page 2 of 5, 40% done");
  ChooseFromMenu(*main, answers, job, main->JobMenuInfo);
  // The job's menu was the first modal window and the Info box the second, so the box is at index
  // 1.
  ASSERT_EQ(answers.Seen().size(), 2U);
  EXPECT_TRUE(answers.Seen()[1].text.endsWith("\r\nProgress:\tpage 2 of 5, 40% done"))
      << answers.Seen()[1].text.toStdString();
}

}  // namespace
