// The queues of a start-up, named on the command line or in a settings file, on servers that each
// answer only once every one of them has been asked: read one server after another, the first
// would wait out its bound alone and fail. Read all at once, every queue shows, in the order
// named, and the queues that are not there fail with their boxes in that order too.

#include "platform/ipp/ipp_network.h"
#include "tests/servers/fake_ipp_server.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/named_cases.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using testing_support::PrintTo;

constexpr int kServers = 3;

struct StartCase {
  const char* name;
  bool settingsFile;  // else the command line
};

class StartUpReads : public ::testing::TestWithParam<StartCase> {
 protected:
  void TearDown() override {
    main.reset();
    network::InstallNetwork(nullptr);
  }
  std::unique_ptr<TMain> main;
};

TEST_P(StartUpReads, AskEveryServerAtOnceAndAddTheQueuesInTheOrderNamed) {
  FakeIppServer::Behaviour behaviour;
  behaviour.wire = FakeIppServer::Wire::UntilAllAsked;
  FakeSite site({kServers, 2, 1}, behaviour);
  std::vector<ipp::ServerAddress> servers;
  QStringList trees;
  for (int port : site.Ports()) {
    trees << QStringLiteral("127.0.0.1:%1").arg(port);
    servers.push_back({QStringLiteral("127.0.0.1"), port, false, trees.back()});
  }
  network::InstallNetwork(std::make_unique<ipp::IppNetwork>(servers));
  const auto path = [&](int server, const char* queue) {
    return QStringLiteral("NDS:\\\\%1\\%2").arg(trees[server], QLatin1String(queue));
  };
  // Interleaved across the servers, with two queues that no server has.
  const QStringList named{path(1, "Q2"), path(0, "Q1"),    path(2, "GONE1"),
                          path(0, "Q2"), path(1, "GONE2"), path(2, "Q1")};
  QTemporaryDir folder;
  QStringList arguments = named;
  if (GetParam().settingsFile) {
    QFile file(folder.filePath(QStringLiteral("site.swd")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("SWD1.5=Update=9,\r\n");
    for (const QString& queue : named) file.write((queue + QStringLiteral("=\r\n")).toUtf8());
    file.close();
    arguments = QStringList{QStringLiteral("/@"), file.fileName(), QStringLiteral("/KIOSK")};
  }
  ModalAnswerer answers;
  main = StartProgram(arguments);

  QStringList shown;
  for (int at = 0; at < main->TreeView1->topLevelItemCount(); ++at)
    shown << TMain::QueueData(main->TreeView1->TopNode(at))->FullName;
  EXPECT_EQ(shown, (QStringList{path(1, "Q2"), path(0, "Q1"), path(0, "Q2"), path(2, "Q1")}));
  for (int at = 0; at < main->TreeView1->topLevelItemCount(); ++at)
    EXPECT_EQ(main->TreeView1->TopNode(at)->childCount(), 1) << shown[at].toStdString();
  QStringList boxes;
  for (const ui::ModalWindow& window : answers.Seen())
    if (window.kind == ui::ModalKind::OwnerlessBox) boxes << window.caption;
  EXPECT_EQ(boxes, (QStringList{path(2, "GONE1"), path(1, "GONE2")}));
}

INSTANTIATE_TEST_SUITE_P(Named, StartUpReads,
                         ::testing::Values(StartCase{"OnTheCommandLine", false}, StartCase{"InASettingsFile", true}),
                         RowName());

}  // namespace
