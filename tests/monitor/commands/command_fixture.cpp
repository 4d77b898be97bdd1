/*
 * Starts the program on two queues of the recording network and gives the tests views of the
 * network's jobs and the windows shown.
 */
#include "tests/monitor/commands/command_fixture.h"

#include "tests/support/tree_clicks.h"

namespace testing_support {

void CommandFixture::SetUp() {
  net = &InstallRecordingFixture();
  Q(kQ2).jobs = {MakeJob(QStringLiteral("201"), QStringLiteral("NDS:\\\\T\\ACME\\ADA"), QStringLiteral("Plan"))};
  main = StartProgram({kQ1, kQ2});
  ShowMainWindow(*main);
}

QStringList CommandFixture::Ids(const QString& queue) const {
  QStringList ids;
  for (const network::Job& job : net->FindQueue(queue)->jobs) ids << job.id;
  return ids;
}

std::vector<ui::ModalWindow> CommandFixture::AfterMenu() const {
  // With nothing seen, begin() + 1 would lie beyond the end.
  if (answers.Seen().empty()) return {};
  return {answers.Seen().begin() + 1, answers.Seen().end()};
}

}  // namespace testing_support
