// The Add Print Queue dialog on two private print servers: each server is a tree of its own, the
// tree list switches the preferred one, and a queue picked in the browse tree is watched with the
// jobs the server holds. Two cupsd servers, or a cupsd beside a printer's own IPP service.

#include "dialogs/add_queue_unit.h"
#include "tests/platform/ipp/window_fixture.h"
#include "resources/resources.h"
#include "tests/platform/nwlib/browse_tree_probe.h"
#include "tests/support/tree_clicks.h"
#include "tests/servers/ippeveprinter_fixture.h"
#include "tests/support/named_cases.h"

#include <cups/cups.h>

#include <QStatusBar>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace testing_support;
using testing_support::PrintTo;

// The program on the print servers that the setting names, watching no queue yet.
class AddQueueOnServers : public ::testing::Test {
 protected:
  void StartOn(const QString& setting) {
    QString why;
    ASSERT_TRUE(chosen.emplace(setting).Open(&why)) << why.toStdString();
    main = StartProgram();
    form = main->AddQueueForm;
  }
  void TearDown() override {
    main.reset();
    chosen.reset();
  }
  // Shows the dialog through the main window's button and runs `inside` while it is up; the
  // dialog is dismissed afterwards, should `inside` have left it open.
  void WhileShown(const std::function<void()>& inside) {
    answers.Then([inside](const ui::ModalWindow& dialog) {
      inside();
      ModalAnswerer::Dismiss(dialog);
    });
    main->AddQueueButton->click();
  }
  // Picks the browse tree's node of the queue with the mouse: a click, or a double click with
  // the events a real one makes.
  void Pick(const QString& queue, bool twice) {
    QTreeWidgetItem* node = FindNode(*form->NWQTreeView, {queue});
    ASSERT_NE(node, nullptr) << queue.toStdString();
    QWidget* viewport = form->NWQTreeView->viewport();
    const QPoint at = LabelPoint(*form->NWQTreeView, node);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    if (!twice) return;
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    if (form->isVisible()) QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
  }
  // Chooses the tree in the tree list with the keyboard, as the user would.
  void ChooseTree(int index) {
    form->NWTreeList->setFocus();
    const Qt::Key key = index > form->NWTreeList->currentIndex() ? Qt::Key_Down : Qt::Key_Up;
    while (form->NWTreeList->currentIndex() != index) QTest::keyClick(form->NWTreeList, key);
  }
  QStringList Watched() const {
    QStringList paths;
    for (int i = 0; i < main->TreeView1->topLevelItemCount(); ++i)
      paths << TMain::QueueData(main->TreeView1->TopNode(i))->FullName;
    return paths;
  }

  ModalAnswerer answers;
  std::optional<NetworkSetting> chosen;
  std::unique_ptr<TMain> main;
  TAddQueueForm* form = nullptr;
};

class IppAddQueue : public AddQueueOnServers {
 protected:
  void SetUp() override {
    QString why;
    ASSERT_TRUE(StartWithStoppedPrinters(servers[0], CupsdServer::Policy::Open, {"BETA", "ALPHA"}, &why))
        << why.toStdString();
    ASSERT_TRUE(StartWithStoppedPrinters(servers[1], CupsdServer::Policy::Open, {"GAMMA"}, &why)) << why.toStdString();
    QStringList ids{servers[0].SubmitHeld("BETA", QStringLiteral("Beta sheet"))};
    for (const char* title : {"Gamma one", "Gamma two"})
      ids << servers[1].SubmitHeld("GAMMA", QString::fromLatin1(title));
    ASSERT_FALSE(ids.contains(QString())) << "lp refused a job";
    StartOn(servers[0].Uri() + "," + servers[1].Uri());
  }
  void ExpectPreferred(int tree) const {
    EXPECT_EQ(network::Network().PreferredTree(), servers[tree].Tree());
    EXPECT_EQ(main->NWBase_Main->NDSPreferredTree(), servers[tree].Tree());
  }

  CupsdServer servers[2];
};

TEST_F(IppAddQueue, EachServerIsATreeAndTheFirstIsPreferred) {
  form->show();
  const QStringList items{form->NWTreeList->itemText(0), form->NWTreeList->itemText(1)};
  EXPECT_EQ(form->NWTreeList->count(), 2);
  EXPECT_EQ(items, (QStringList{servers[0].Tree(), servers[1].Tree()}));
  EXPECT_EQ(form->NWTreeList->currentIndex(), 0);
  ExpectPreferred(0);
  EXPECT_EQ(BrowseLines(*form->NWQTreeView), (QStringList{"ALPHA", "BETA"})) << "the server's queues, sorted";
  for (const char* queue : {"ALPHA", "BETA"})
    EXPECT_EQ(nwlib::TNWTreeView::NodeClass(static_cast<ui::TTreeNode*>(FindNode(*form->NWQTreeView, {queue}))),
              network::ObjectClass::Queue);
}

// A server that failed a moment ago and is back (a printer switched off and on again): the user's
// add reads it as it is now, while the reads of a start-up still take what was last learnt of it,
// so that its queues cost one wait in all.
TEST_F(IppAddQueue, TheUsersAddReadsAServerThatCameBackAsItIsNow) {
  servers[1].Stop();
  const QString gamma = QueuePath(servers[1], "GAMMA");
  EXPECT_EQ(main->AddQueue(gamma), nullptr);
  QString why;
  ASSERT_TRUE(servers[1].Start(CupsdServer::Policy::Open, &why)) << why.toStdString();
  EXPECT_EQ(main->AddQueue(gamma), nullptr) << "a start-up's second queue there fails at once";
  const std::size_t boxes = answers.Seen().size();
  WhileShown([&] {
    ChooseTree(1);
    form->QueueEdit->setText(QStringLiteral("GAMMA"));
    form->AddQueueButton->click();
  });
  EXPECT_EQ(Watched(), QStringList{gamma});
  EXPECT_EQ(TreeTexts(*main), ShownLines(servers[1], "GAMMA"));
  EXPECT_EQ(answers.Seen().size(), boxes + 1) << "the dialog, and no box";
}

struct PickCase {
  const char* name;
  int tree;
  const char* queue;
  bool doubleClick;  // else a click fills the edit and the Add Queue button adds
};

class IppPicks : public IppAddQueue, public ::testing::WithParamInterface<PickCase> {};

TEST_P(IppPicks, WatchTheQueueOfTheChosenServerWithItsJobs) {
  const PickCase& c = GetParam();
  QStringList browsed, edit;
  bool closed = false;
  WhileShown([&] {
    ChooseTree(c.tree);
    browsed = BrowseLines(*form->NWQTreeView);
    Pick(QString::fromLatin1(c.queue), c.doubleClick);
    edit << form->QueueEdit->text();
    if (!c.doubleClick) form->AddQueueButton->click();
    closed = !form->isVisible();
  });
  EXPECT_TRUE(closed);
  EXPECT_EQ(browsed, (c.tree == 0 ? QStringList{"ALPHA", "BETA"} : QStringList{"GAMMA"}));
  EXPECT_EQ(edit, QStringList{QString::fromLatin1(c.queue)});
  EXPECT_EQ(Watched(), QStringList{QueuePath(servers[c.tree], c.queue)});
  EXPECT_EQ(TreeTexts(*main), ShownLines(servers[c.tree], c.queue));
  ExpectPreferred(c.tree);
  EXPECT_TRUE(main->NoAutoAdd);
  EXPECT_EQ(answers.Seen().size(), 1U) << "no box";
}

INSTANTIATE_TEST_SUITE_P(Queues, IppPicks,
                         ::testing::Values(PickCase{"FirstTreeDoubleClicked", 0, "BETA", true},
                                           PickCase{"FirstTreeEmptyQueue", 0, "ALPHA", true},
                                           PickCase{"SecondTreeDoubleClicked", 1, "GAMMA", true},
                                           PickCase{"SecondTreeClickedAndAdded", 1, "GAMMA", false}),
                         testing_support::RowName());

TEST_F(IppAddQueue, SwitchingBackMakesTheFirstServerPreferredAgainForBrowsingAndTypedNames) {
  WhileShown([&] {
    ChooseTree(1);
    ChooseTree(0);
    EXPECT_EQ(BrowseLines(*form->NWQTreeView), (QStringList{"ALPHA", "BETA"}));
    EXPECT_EQ(form->QueueEdit->text(), "");
    // A typed name is resolved in the preferred tree and watched in the server's spelling.
    form->QueueEdit->setText(QStringLiteral("beta"));
    QTest::keyClick(form->QueueEdit, Qt::Key_Return);
  });
  ExpectPreferred(0);
  EXPECT_EQ(Watched(), QStringList{QueuePath(servers[0], "BETA")});
  // The main window's own dotted names follow the chosen tree too.
  WhileShown([&] { ChooseTree(1); });
  main->AddQueue(QStringLiteral("gamma"));
  EXPECT_EQ(Watched(), (QStringList{QueuePath(servers[0], "BETA"), QueuePath(servers[1], "GAMMA")}));
  EXPECT_EQ(TreeTexts(*main), ShownLines(servers[0], "BETA") + ShownLines(servers[1], "GAMMA"));
}

TEST_F(IppAddQueue, AQueueNotOnThePreferredServerIsReportedAndNotWatched) {
  WhileShown([&] {
    ChooseTree(1);
    form->QueueEdit->setText(QStringLiteral("ALPHA"));
    form->AddQueueButton->click();
  });
  EXPECT_TRUE(Watched().isEmpty());
  ASSERT_EQ(answers.Seen().size(), 2U);
  EXPECT_EQ(answers.Seen()[1].kind, ui::ModalKind::OwnerlessBox);
  EXPECT_EQ(answers.Seen()[1].caption, QueuePath(servers[1], "ALPHA"));
  EXPECT_EQ(answers.Seen()[1].text,
            "Could not read Queue because:\rThe print server " + servers[1].Tree() + " has no print queue ALPHA.");
  EXPECT_FALSE(main->NoAutoAdd);
}

// A cupsd and an IPP Everywhere printer in one window: the printer is a tree like the server, its
// one print service its queue.
class PrinterBesideCupsd : public AddQueueOnServers {
 protected:
  void SetUp() override {
    QString why;
    ASSERT_TRUE(StartWithStoppedPrinters(cupsd, CupsdServer::Policy::Open, {"P1"}, &why)) << why.toStdString();
    ASSERT_FALSE(cupsd.SubmitHeld("P1", QStringLiteral("Letter")).isEmpty()) << "lp refused the job";
    ASSERT_TRUE(printer.Start(&why)) << why.toStdString();
    ASSERT_FALSE(printer.Submit(QStringLiteral("Report")).isEmpty()) << "the printer refused the job";
    ASSERT_TRUE(PumpUntil([&] {
      const auto jobs = printer.Jobs();
      return !jobs.empty() && jobs[0].state == QLatin1String("processing");
    })) << "the job is printing";
    StartOn(cupsd.Uri() + "," + printer.Uri());
  }
  // Picks the queue in the browse tree of the chosen tree; gives what the browse tree listed.
  QStringList Add(int tree, const QString& queue) {
    QStringList browsed;
    WhileShown([&] {
      ChooseTree(tree);
      browsed = BrowseLines(*form->NWQTreeView);
      Pick(queue, true);
    });
    return browsed;
  }

  CupsdServer cupsd;
  EvePrinter printer;
};

TEST_F(PrinterBesideCupsd, TheDialogListsThePrintersQueueAndTheWindowWatchesItBesideTheCupsQueue) {
  EXPECT_EQ(Add(1, QStringLiteral("Eve")), QStringList{"Eve"}) << "the printer's one print service";
  EXPECT_EQ(Add(0, QStringLiteral("P1")), QStringList{"P1"});
  EXPECT_EQ(Watched(), (QStringList{printer.QueuePath(), QueuePath(cupsd, "P1")}));
  const QString user = QString::fromUtf8(cupsUser());
  EXPECT_EQ(TreeTexts(*main), QStringList({"Eve", "  " + user + "  (Report)"}) + ShownLines(cupsd, "P1"));
  TTreeNode* printing = main->TreeView1->TopNode(0)->Child(0);
  TTreeNode* held = main->TreeView1->TopNode(1)->Child(0);
  EXPECT_EQ(printing->ImageIndex(), resources::kPrintingImage);
  EXPECT_EQ(held->ImageIndex(), resources::kHeldImage);
  EXPECT_EQ(answers.Seen().size(), 2U) << "the two dialogs, no box";

  // Each server keeps its own kind: the CUPS queue holds and releases, the printer refuses.
  ShowMainWindow(*main);
  ChooseFromMenu(*main, answers, held, main->JobMenuRelease);
  EXPECT_EQ(ActiveJobs(cupsd, "P1").at(0).state, IPP_JSTATE_PENDING);
  EXPECT_EQ(main->StatusBar->currentMessage(), "");
  ChooseFromMenu(*main, answers, main->TreeView1->TopNode(0)->Child(0), main->JobMenuHold);
  EXPECT_EQ(main->StatusBar->currentMessage(), "Could not pause job: The printer Eve does not offer holding jobs.");
  EXPECT_EQ(printer.Jobs().at(0).state, "processing");
}

}  // namespace
