/*
 * Sets up queues with held jobs on a private server, starts the program on them and lets tests
 * compare what the tree shows with what the server reports. The order in SetUp matters: the jobs
 * are submitted first, then the setting is opened, and only then does the program start and read
 * its queues.
 */
#include "tests/platform/ipp/window_fixture.h"

#include "platform/network/print_network.h"
#include "tests/support/tree_clicks.h"

#include <cups/cups.h>

namespace testing_support {

QString QueuePath(const CupsdServer& server, const QString& printer) {
  return "NDS:\\\\" + server.Tree() + "\\" + printer;
}

QStringList ShownLines(const CupsdServer& server, const QString& printer) {
  QStringList lines{printer};
  const QString owner = QString::fromUtf8(cupsUser());
  // Built as the tree words a job: for the user ann, Report gives "  ann  (Report)". The owner is
  // the current CUPS user, so this holds only for jobs submitted under that name.
  for (const ServerJob& job : ActiveJobs(server, printer)) lines << "  " + owner + "  (" + job.title + ")";
  return lines;
}

QStringList ShownIds(const TTreeNode* queue) {
  QStringList ids;
  for (int row = 0; row < queue->childCount(); ++row) ids << TMain::JobData(queue->Child(row))->JobID;
  return ids;
}

QStringList InfoLines(TMain& main, ModalAnswerer& answers, TTreeNode* job) {
  // The answerer keeps the windows of earlier commands too, so only those past this count belong
  // to this one.
  const std::size_t before = answers.Seen().size();
  ChooseFromMenu(main, answers, job, main.JobMenuInfo);
  // The menu, then the box.
  const std::vector<ui::ModalWindow> seen(answers.Seen().begin() + static_cast<std::ptrdiff_t>(before),
                                          answers.Seen().end());
  EXPECT_EQ(seen.size(), 2U);
  if (seen.size() != 2 || seen[1].caption != QLatin1String("Information")) {
    ADD_FAILURE() << "no Information box";
    return {};
  }
  return seen[1].text.split(QStringLiteral("\r\n"));
}

void IppWindowFixture::SetUp() {
  QString why;
  ASSERT_TRUE(StartWithStoppedPrinters(server, CupsdServer::Policy::Open, {"P1", "P2"}, &why)) << why.toStdString();
  for (const char* title : {"Report", "Letter", "Invoice"}) p1 << server.SubmitHeld("P1", QString::fromLatin1(title));
  p2 = server.SubmitHeld("P2", QStringLiteral("Plan"));
  // An empty job-id stands for a submission that failed; later steps need all four ids.
  ASSERT_FALSE(p1.contains(QString()) || p2.isEmpty()) << "lp refused a job";
  // The program's own way in: the setting names the server.
  ASSERT_TRUE(chosen.emplace(server.Uri()).Open(&why)) << why.toStdString();
  main = StartProgram({QueuePath(server, "P1"), QueuePath(server, "P2")});
  ShowMainWindow(*main);
  ASSERT_EQ(main->TreeView1->topLevelItemCount(), 2) << "both queues were read at start-up";
}

void IppWindowFixture::TearDown() {
  main.reset();
  chosen.reset();
}

int IppWindowFixture::State(const QString& id) const {
  for (const QString& printer : {QStringLiteral("P1"), QStringLiteral("P2")})
    for (const ServerJob& job : ActiveJobs(server, printer))
      if (QString::number(job.id) == id) return job.state;
  return 0;
}

QStringList IppWindowFixture::ServerIds(const QString& printer) const {
  QStringList ids;
  for (int id : ActiveJobIds(server, printer)) ids << QString::number(id);
  return ids;
}

std::vector<ui::ModalWindow> IppWindowFixture::AfterMenu() const {
  if (answers.Seen().empty()) return {};
  // Skipping the first window is valid only because the empty list has returned above.
  return {answers.Seen().begin() + 1, answers.Seen().end()};
}

}  // namespace testing_support
