// The Add Print Queue dialog: its window, the tree list, adding a typed or picked queue, browsing
// the directory, changing the tree, and what the dialog keeps between showings.

#include "dialogs/add_queue_unit.h"
#include "platform/ui/modal_windows.h"
#include "platform/ui/placement.h"
#include "tests/platform/nwlib/browse_tree_probe.h"
#include "tests/support/fixture_network.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/named_cases.h"
#include "tests/support/window_clicks.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using namespace testing_support;
using network::ObjectClass;
using nwlib::TNWContextFlag;
using testing_support::PrintTo;

const QString kHqLaser = QStringLiteral("NDS:\\\\U\\GLOBEX\\HQ\\HQ_LASER");

QStringList Items(const QComboBox& list) {
  QStringList items;
  for (int i = 0; i < list.count(); ++i) items << list.itemText(i);
  return items;
}

// A simulated network that lets a test look at the dialog while the directory is being listed.
class ProbedNetwork : public simnet::SimNetwork {
 public:
  std::vector<network::DirEntry> List(const QString& tree, const QStringList& container) override {
    // Runs before the listing starts, so a test sees the dialog in the state it has while it
    // waits. An empty std::function throws when called, hence the check.
    if (OnList) OnList();
    return SimNetwork::List(tree, container);
  }
  std::function<void()> OnList;
};

// The fixture network (tree T: ACME with SALES and Q1, and Q2) with objects the browse tree must
// hide, more queues to sort, and a second tree U.
ProbedNetwork& InstallBrowseNetwork() {
  auto made = std::make_unique<ProbedNetwork>();
  // The reference is taken before the pointer is moved away. Moving hands over the ownership but
  // not the object, so it stays good for as long as this network is installed.
  ProbedNetwork& net = *made;
  network::InstallNetwork(std::move(made));
  net.AddTree(QStringLiteral("T"));
  net.AddQueue(kQ1);
  net.AddQueue(kQ2);
  net.AddObject(kAcme, QStringLiteral("FS1"), ObjectClass::NcpServer);
  net.AddObject(kAcme, QStringLiteral("ADMIN"), ObjectClass::User);
  net.AddObject(kSales, QStringLiteral("JSMITH"), ObjectClass::User);
  net.AddObject(kSales, QStringLiteral("PS1"), ObjectClass::PrintServer);
  net.AddObject(kSales, QStringLiteral("HP4"), ObjectClass::Printer);
  // The small q tests the sorting: without regard to case q0 comes before Q1, by plain character
  // codes it would come after it.
  net.AddObject(kSales, QStringLiteral("q0"), ObjectClass::Queue);
  net.AddObject(kSales, QStringLiteral("Admin_Q"), ObjectClass::Queue);
  net.AddObject(QStringLiteral("NDS:\\\\T"), QStringLiteral("DE"), ObjectClass::Country);
  // There is no AddTree call for U. Adding a queue there is enough for the tree to be listed
  // beside T.
  net.AddQueue(kHqLaser);
  return net;
}

class AddQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { net = &InstallBrowseNetwork(); }
  // Creating the main window also creates the dialog, which fills its tree list at that time.
  // Whatever a test changes in the network for that first fill, such as the advertised trees, has
  // to be set before this call.
  void Start() {
    main = StartProgram();
    form = main->AddQueueForm;
  }
  // Shows the dialog through the main window's button, runs `inside` while it is up and says
  // whether that closed it (if not, the dialog is cancelled afterwards).
  bool ShowAndDo(const std::function<void()>& inside) {
    bool closed = false;
    // The handler is registered before the click, because click() returns only when the modal loop
    // has ended. For the same reason the handler may use the locals of this method by reference.
    answers.Then([&](const ui::ModalWindow&) {
      inside();
      // Read before the cancelling below, which would otherwise make each showing look as if
      // `inside` had closed it.
      closed = !form->isVisible();
      if (!closed) form->reject();
    });
    main->AddQueueButton->click();
    return closed;
  }
  QTreeWidgetItem* Node(const QStringList& names) const {
    QTreeWidgetItem* node = FindNode(*form->NWQTreeView, names);
    if (!node) ADD_FAILURE() << "no node " << names.join('/').toStdString();
    // A missing node is recorded as a failure, and the invisible root stands in for it, so the
    // test goes on to its other checks instead of crashing on a null pointer.
    return node ? node : form->NWQTreeView->invisibleRootItem();
  }
  QPoint OnLabel(QTreeWidgetItem* node) const { return LabelPoint(*form->NWQTreeView, node); }
  void Click(const QStringList& names) {
    QTest::mouseClick(form->NWQTreeView->viewport(), Qt::LeftButton, {}, OnLabel(Node(names)));
  }
  // The events of a real double click: a click, the second press as a double click, a release.
  void DoubleClick(const QStringList& names) {
    QWidget* viewport = form->NWQTreeView->viewport();
    const QPoint at = OnLabel(Node(names));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    // The second press on a queue adds it and closes the dialog, and then there is no visible
    // viewport left to release the button over.
    if (form->isVisible()) QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
  }
  QStringList QueuePaths() const {
    QStringList paths;
    for (int i = 0; i < main->TreeView1->topLevelItemCount(); ++i)
      paths << TMain::QueueData(main->TreeView1->TopNode(i))->FullName;
    return paths;
  }
  std::vector<ui::ModalWindow> BoxesSeen() const {
    std::vector<ui::ModalWindow> boxes;
    // The Add Print Queue dialog is itself among the modal windows seen, so it is left out and
    // what remains are the message boxes.
    for (const ui::ModalWindow& w : answers.Seen())
      if (w.kind != ui::ModalKind::Dialog) boxes.push_back(w);
    return boxes;
  }

  // A borrowed pointer: the installed network is owned elsewhere, as the dialog in `form` is owned
  // by the main window. Members go in reverse order, so the main window is destroyed while
  // `answers` still exists.
  ProbedNetwork* net = nullptr;
  ModalAnswerer answers;
  std::unique_ptr<TMain> main;
  TAddQueueForm* form = nullptr;
};

// --- The window -------------------------------------------------------------------------------

struct Placed {
  // The control's object name, by which the test finds it. The rectangle is in design units before
  // scaling, and the flags tell how it follows when the window grows.
  const char* control;
  QRect layout;
  bool movesRight, growsWide, growsHigh;
};

TEST_F(AddQueueTest, TheWindowIsLaidOutAsDesignedAndFollowsItsAnchors) {
  Start();
  EXPECT_EQ(form->windowTitle(), "Add Print Queue");
  EXPECT_EQ(form->parent(), main.get());
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(form->size(), QSize(ui::Scaled(464), ui::Scaled(397)));
  EXPECT_EQ(form->minimumSize(), QSize(ui::Scaled(464), ui::Scaled(273)));
  const Placed table[] = {
      {"Label1", {8, 8, 338, 25}, false, false, false},       {"QueueEdit", {8, 47, 335, 24}, false, true, false},
      {"CancelButton", {365, 8, 92, 25}, true, false, false}, {"AddQueueButton", {365, 47, 92, 25}, true, false, false},
      {"TreeLabel", {8, 80, 77, 25}, false, false, false},    {"NWTreeList", {96, 80, 249, 24}, false, true, false},
      {"NWQTreeView", {8, 112, 447, 277}, false, true, true},
  };
  // Different amounts for width and height, so that a mix-up of the two shows. At scale 1 the
  // browse tree goes from 447 by 277 to 547 by 337, and the Cancel button moves from 365 to 465
  // with its size unchanged.
  const QSize grow(100, 60);
  form->show();
  form->resize(form->size() + grow);
  for (const Placed& p : table) {
    const auto* control = form->findChild<QWidget*>(QLatin1String(p.control));
    ASSERT_NE(control, nullptr) << p.control;
    QRect expected = ui::Scaled(p.layout);
    if (p.movesRight) expected.translate(grow.width(), 0);
    if (p.growsWide) expected.setWidth(expected.width() + grow.width());
    if (p.growsHigh) expected.setHeight(expected.height() + grow.height());
    EXPECT_EQ(control->geometry(), expected) << p.control;
  }
}

TEST_F(AddQueueTest, CaptionsAcceleratorsKeysAndTabOrderAreTheDialogs) {
  Start();
  EXPECT_EQ(form->Label1->text(), "Enter Print Queue to add (full NDS name with leading dot):");
  EXPECT_EQ(form->CancelButton->text(), "&Cancel");
  EXPECT_EQ(form->AddQueueButton->text(), "&Add Queue");
  EXPECT_EQ(form->TreeLabel->text(), "Current &Tree:");
  EXPECT_EQ(form->TreeLabel->buddy(), form->NWTreeList);
  EXPECT_TRUE(form->TreeLabel->alignment() & Qt::AlignRight);
  // The stand-in face is sized by its character cell, so that the captions fit their labels.
  EXPECT_LE(form->fontMetrics().height(), ui::Scaled(14));
  for (const QLabel* label : {form->Label1, form->TreeLabel}) {
    // The ampersand marks the accelerator and is not drawn as such, so it must not count towards
    // the width.
    const QString shown = QString(label->text()).remove(QLatin1Char('&'));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->width()) << shown.toStdString();
  }
  EXPECT_FALSE(form->NWTreeList->isEditable());
  // With either property set, Qt could press this button by itself when Return is typed in another
  // control of the dialog.
  EXPECT_FALSE(form->AddQueueButton->isDefault() || form->AddQueueButton->autoDefault());
  // QLineEdit stops at 32767 characters unless told otherwise, so this fails if the dialog leaves
  // the limit alone.
  EXPECT_GT(form->QueueEdit->maxLength(), 1 << 20);
  EXPECT_EQ(form->NWQTreeView->indentation(), ui::Scaled(19));
  EXPECT_EQ(form->NWImages.size(), network::kObjectClassCount);
  for (const QIcon& picture : form->NWImages) EXPECT_FALSE(picture.pixmap(16, 16).isNull());
  QStringList tabbed;
  // The walk is done while the dialog is really up. Each round notes the control that has the
  // focus and then tabs on, so five rounds name five controls, beginning with the one focused by
  // hand.
  ShowAndDo([&] {
    form->AddQueueButton->setFocus();
    for (int i = 0; i < 5; ++i) {
      tabbed << form->focusWidget()->objectName();
      QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
    }
  });
  EXPECT_EQ(tabbed, (QStringList{"AddQueueButton", "CancelButton", "QueueEdit", "NWQTreeView", "NWTreeList"}));
  EXPECT_EQ(form->NW->NDSContextName(), "[Root]");
  // Compared as a whole, so an additional flag fails too. After a change of tree the set is a
  // different one, with CanonicalizeNames added.
  EXPECT_EQ(form->NW->NDSContextFlags(),
            TNWContextFlag::DereferenceAliases | TNWContextFlag::TranslateStrings | TNWContextFlag::TypelessNames);
}

TEST_F(AddQueueTest, TheAddQueueButtonShowsItModallyWithTheEditFocused) {
  Start();
  bool modal = false;
  QWidget* focused = nullptr;
  ShowAndDo([&] {
    // Both must be asked inside the showing, since there is no active modal widget once the dialog
    // has closed.
    modal = form->isModal() && QApplication::activeModalWidget() == form;
    focused = form->focusWidget();
  });
  ASSERT_EQ(answers.Count(ui::ModalKind::Dialog), 1);
  EXPECT_EQ(answers.Seen()[0].widget, form);
  EXPECT_TRUE(modal);
  EXPECT_EQ(focused, form->QueueEdit);
}

// --- The tree list ----------------------------------------------------------------------------

struct TreeListCase {
  const char* name;
  QStringList advertised;
  std::optional<QString> preferred;  // none: no directory answers
  QStringList items;
  QString selected;
};

class TreeList : public AddQueueTest, public ::testing::WithParamInterface<TreeListCase> {};

// Repeats are dropped only when the spelling is the same: B, A, B, a becomes B, A, a. The
// preferred tree is looked up without regard to case and the first match wins, so "Corp" selects
// "corp" when "CORP" follows it. A preferred tree that is not in the list selects nothing.
TEST_P(TreeList, DropsRepeatsAndSelectsThePreferredTreeWithoutRunningTheChange) {
  const TreeListCase& c = GetParam();
  net->SetAdvertisedTrees(c.advertised);
  if (c.preferred) net->SetPreferredTree(*c.preferred);
  else net->SetDirectoryAvailable(false);
  Start();
  EXPECT_EQ(Items(*form->NWTreeList), c.items);
  EXPECT_EQ(form->NWTreeList->currentText(), c.selected);
  // An empty current text alone could also come from an item without text; the index tells that
  // nothing is selected.
  EXPECT_EQ(form->NWTreeList->currentIndex() < 0, c.selected.isEmpty());
  // The change handler would have made the item's spelling the preferred tree.
  if (c.preferred) {
    // In the case PreferredInAnotherCase the list shows "CORP" while the network must still say
    // "corp".
    EXPECT_EQ(net->PreferredTree(), *c.preferred);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Networks, TreeList,
    ::testing::Values(TreeListCase{"RepeatsDroppedOtherCasesKept", {"B", "A", "B", "a"}, "A", {"B", "A", "a"}, "A"},
                      TreeListCase{"PreferredInAnotherCase", {"T", "CORP"}, "corp", {"T", "CORP"}, "CORP"},
                      TreeListCase{"FirstOfTwoSpellings", {"corp", "CORP"}, "Corp", {"corp", "CORP"}, "corp"},
                      TreeListCase{"NoTreeAdvertised", {}, "T", {}, ""},
                      TreeListCase{"NoPreferredTree", {"T", "U"}, "", {"T", "U"}, ""},
                      TreeListCase{"PreferredNotAdvertised", {"T", "U"}, "X", {"T", "U"}, ""},
                      TreeListCase{"NoDirectory", {"T", "U"}, std::nullopt, {}, ""}),
    testing_support::RowName());

// --- Adding -----------------------------------------------------------------------------------

enum class Press { Button, EnterInEdit };

// One typed text with what it must lead to. NoAutoAdd has a value before and after because there
// are three outcomes: a successful add sets it, a failed one clears it, and an empty text leaves
// it as it was.
struct AddCase {
  const char* name;
  const char* typed;
  bool noAutoAddBefore;
  QStringList added;       // the queue paths in the main window afterwards
  const char* failedPath;  // the path AddQueue reported as failing; none when no box
  bool noAutoAddAfter;
};
// Lets the test framework print the case by name and text when it fails, instead of as raw bytes.
void PrintTo(const AddCase& c, std::ostream* out) { *out << c.name << " \"" << c.typed << '"'; }
void PrintTo(Press press, std::ostream* out) { *out << (press == Press::Button ? "button" : "enter"); }

// The eight texts are combined with both ways of pressing, which makes sixteen tests; the button
// and Return in the edit must not differ in anything checked here.
class Adding : public AddQueueTest, public ::testing::WithParamInterface<std::tuple<AddCase, Press>> {};

TEST_P(Adding, HandsTheDottedNameInThePreferredTreeToTheMainWindowAndCloses) {
  const auto& [c, press] = GetParam();
  Start();
  // The cases that add or fail start from the opposite of the value they expect, so a dialog that
  // never touched the flag would not pass.
  main->NoAutoAdd = c.noAutoAddBefore;
  const bool closed = ShowAndDo([&] {
    form->QueueEdit->setText(QString::fromUtf8(c.typed));
    if (press == Press::Button) QTest::mouseClick(form->AddQueueButton, Qt::LeftButton);
    else QTest::keyClick(form->QueueEdit, Qt::Key_Return);
  });
  // The dialog closes after a failed add and after an empty text as well, not just after a
  // success.
  EXPECT_TRUE(closed);
  EXPECT_EQ(QueuePaths(), c.added);
  EXPECT_EQ(main->NoAutoAdd, c.noAutoAddAfter);
  const auto boxes = BoxesSeen();
  if (!c.failedPath) {
    EXPECT_TRUE(boxes.empty());
  } else {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, ui::ModalKind::OwnerlessBox);
    // The caption is the path that was tried. The dotted name is turned round behind the tree:
    // "NOPE.ACME" in tree T becomes T, ACME, NOPE. A leading dot is dropped, but a leading blank
    // stays part of the name, and so that queue is not found.
    EXPECT_EQ(boxes[0].caption, QString::fromUtf8(c.failedPath));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Adding,
    ::testing::Combine(
        ::testing::Values(
            AddCase{"EmptyWithNoAutoAdd", "", true, {}, nullptr, true}, AddCase{"Empty", "", false, {}, nullptr, false},
            AddCase{"LeadingDot", ".Q1.SALES.ACME", false, {kQ1}, nullptr, true},
            AddCase{"Dotted", "Q1.SALES.ACME", false, {kQ1}, nullptr, true},
            AddCase{"LowerCase", "q2.acme", false, {kQ2}, nullptr, true},
            // A path is no dotted name: it becomes one name part behind the preferred tree.
            AddCase{"Path", "NDS:\\\\T\\ACME\\SALES\\Q1", true, {}, "NDS:\\\\T\\NDS:\\\\T\\ACME\\SALES\\Q1", false},
            AddCase{"NoSuchQueue", "NOPE.ACME", true, {}, "NDS:\\\\T\\ACME\\NOPE", false},
            AddCase{"LeadingBlank", " Q1.SALES.ACME", true, {}, "NDS:\\\\T\\ACME\\SALES\\ Q1", false}),
        ::testing::Values(Press::Button, Press::EnterInEdit)),
    [](const auto& tested) {
      // Both parameters go into the test's name, as in "Dotted_enter", because names within a
      // suite have to be unique.
      return std::string(std::get<0>(tested.param).name) +
             (std::get<1>(tested.param) == Press::Button ? "_button" : "_enter");
    });

// The box of a failed add comes up over the dialog: the user answers it with a click, the dialog
// under it stays usable meanwhile, and closes once the box has been answered.
TEST_F(AddQueueTest, TheBoxOfAFailedAddTakesTheUsersClickOverTheDialog) {
  Start();
  bool dialogTakesClicks = false;
  bool answeredByClick = false;
  const bool closed = ShowAndDo([&] {
    // Registered from inside the dialog's own handler, so it answers the next modal window, which
    // is the box that the Return key below brings up.
    answers.Then([&](const ui::ModalWindow& box) {
      // Asked while the box is still up; after the click the answer would say nothing about
      // blocking.
      dialogTakesClicks = TakesUserClicks(form);
      ClickAsUser(static_cast<QMessageBox*>(box.widget)->button(QMessageBox::Ok));
      answeredByClick = !box.widget->isVisible();
      // If the click did not get through, the box is closed another way, since the key press below
      // would otherwise wait for it forever.
      if (!answeredByClick) ModalAnswerer::Dismiss(box);
    });
    form->QueueEdit->setText(QStringLiteral("NOPE.X"));
    // This call comes back only after the box has been answered, as the add runs inside it.
    QTest::keyClick(form->QueueEdit, Qt::Key_Return);
  });
  EXPECT_TRUE(closed);
  const auto boxes = BoxesSeen();
  ASSERT_EQ(boxes.size(), 1U);
  EXPECT_EQ(boxes[0].kind, ui::ModalKind::OwnerlessBox);
  EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("does not exist."))) << boxes[0].text.toStdString();
  EXPECT_TRUE(answeredByClick) << "the user's click did not reach the box";
  EXPECT_TRUE(dialogTakesClicks) << "the box blocked the dialog under it";
  EXPECT_FALSE(main->NoAutoAdd);
}

TEST_F(AddQueueTest, WithoutADirectoryTheListsAreEmptyAndAnAddGoesOutWithoutAPath) {
  // Set before the start, so that the dialog is created with no directory to ask.
  net->SetDirectoryAvailable(false);
  Start();
  EXPECT_EQ(form->NWTreeList->count(), 0);
  EXPECT_EQ(form->NWQTreeView->topLevelItemCount(), 0);
  const bool closed = ShowAndDo([&] {
    form->QueueEdit->setText(QStringLiteral("Q1.SALES.ACME"));
    form->AddQueueButton->click();
  });
  EXPECT_TRUE(closed);
  const auto boxes = BoxesSeen();
  ASSERT_EQ(boxes.size(), 1u);
  // With no preferred tree to put in front, the name does not become a path, and the box carries
  // an empty caption. It still counts as a failed add, which clears NoAutoAdd.
  EXPECT_EQ(boxes[0].caption, "");
  EXPECT_FALSE(main->NoAutoAdd);
}

// --- Browsing ---------------------------------------------------------------------------------

TEST_F(AddQueueTest, BrowsingShowsContainersAndQueuesInAlphabeticalOrderAndNothingElse) {
  Start();
  // Shown without a modal loop, so the test can click and check in a straight line with no
  // handler.
  form->show();
  EXPECT_EQ(BrowseLines(*form->NWQTreeView), (QStringList{"ACME", "DE"}));
  Click({"ACME"});
  // A node can be found only after its parent has been opened, so the clicks go from the top down.
  // A single click is enough to open a container.
  Click({"ACME", "SALES"});
  // Two blanks stand for one level. FS1, ADMIN, JSMITH, PS1 and HP4 are in the directory but must
  // be missing here, and queues and containers are sorted together, so Q2 comes before SALES.
  EXPECT_EQ(BrowseLines(*form->NWQTreeView),
            (QStringList{"ACME", "  Q2", "  SALES", "    Admin_Q", "    q0", "    Q1", "DE"}));
  const struct {
    QStringList node;
    ObjectClass cls;
  } classes[] = {{{"ACME"}, ObjectClass::Organization},
                 {{"DE"}, ObjectClass::Country},
                 {{"ACME", "SALES"}, ObjectClass::OrganizationalUnit},
                 {{"ACME", "SALES", "Q1"}, ObjectClass::Queue}};
  for (const auto& expected : classes) {
    const auto* node = static_cast<ui::TTreeNode*>(Node(expected.node));
    EXPECT_EQ(nwlib::TNWTreeView::NodeClass(node), expected.cls) << node->text(0).toStdString();
    // The picture is found by the number of the object class, so the order of the images has to
    // match the order of the classes.
    EXPECT_EQ(node->ImageIndex(), static_cast<int>(expected.cls)) << node->text(0).toStdString();
  }
}

TEST_F(AddQueueTest, AClickPutsTheNodesDottedNameIntoTheEdit) {
  Start();
  form->show();
  Click({"ACME"});
  EXPECT_EQ(form->QueueEdit->text(), "ACME");
  Click({"ACME", "SALES"});
  Click({"ACME", "SALES", "Q1"});
  // The name is built from the node up to the top, without the tree and without a leading dot.
  EXPECT_EQ(form->QueueEdit->text(), "Q1.SALES.ACME");
  EXPECT_TRUE(main->TreeView1->topLevelItemCount() == 0) << "a click adds nothing";
  EXPECT_TRUE(form->isVisible());
}

struct DoubleClickCase {
  const char* name;
  QStringList node;
  const char* edit;
  QStringList added;
};

class DoubleClicking : public AddQueueTest, public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClicking, AddsAQueueAndClosesButOnlyFillsTheEditForAContainer) {
  Start();
  const bool closed = ShowAndDo([&] {
    // These two clicks open the way to the deepest node of the table. They also fill the edit, so
    // the text checked below must come from the later double click.
    Click({"ACME"});
    Click({"ACME", "SALES"});
    DoubleClick(GetParam().node);
  });
  // For a container the dialog has to stay open, and then it is ShowAndDo that cancels it.
  EXPECT_EQ(closed, !GetParam().added.isEmpty());
  EXPECT_EQ(form->QueueEdit->text(), GetParam().edit);
  EXPECT_EQ(QueuePaths(), GetParam().added);
  EXPECT_EQ(main->NoAutoAdd, !GetParam().added.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, DoubleClicking,
    ::testing::Values(DoubleClickCase{"QueueInAUnit", {"ACME", "SALES", "Q1"}, "Q1.SALES.ACME", {kQ1}},
                      DoubleClickCase{"QueueInAnOrganization", {"ACME", "Q2"}, "Q2.ACME", {kQ2}},
                      DoubleClickCase{"Unit", {"ACME", "SALES"}, "SALES.ACME", {}},
                      DoubleClickCase{"Country", {"DE"}, "DE", {}}),
    testing_support::RowName());

TEST_F(AddQueueTest, MovingTheSelectionWithTheKeyboardLeavesTheEditAlone) {
  Start();
  form->show();
  Click({"ACME"});
  Click({"ACME", "Q2"});
  ASSERT_EQ(form->QueueEdit->text(), "Q2.ACME");
  form->NWQTreeView->setFocus();
  // From Q2 the first Down goes to SALES, Right opens it, and the second Down goes to its first
  // child, Admin_Q.
  QTest::keyClick(form->NWQTreeView, Qt::Key_Down);
  QTest::keyClick(form->NWQTreeView, Qt::Key_Right);  // expands SALES
  QTest::keyClick(form->NWQTreeView, Qt::Key_Down);
  // Shows that the selection did move; otherwise the unchanged edit below would prove nothing.
  EXPECT_EQ(form->NWQTreeView->Text(), "Admin_Q.SALES.ACME");
  EXPECT_EQ(form->QueueEdit->text(), "Q2.ACME");
}

// --- Changing the tree ------------------------------------------------------------------------

TEST_F(AddQueueTest, ChoosingAnotherTreeRefillsTheBrowseTreeAndMakesItThePreferredOne) {
  Start();
  form->show();
  ASSERT_EQ(Items(*form->NWTreeList), (QStringList{"T", "U"}));
  ASSERT_EQ(form->NWTreeList->currentText(), "T");
  Click({"ACME"});
  // A QPointer becomes null when its object is deleted, which is how the end of the old component
  // is seen further down.
  const QPointer<nwlib::TNWBase> first = form->NW;
  const Qt::CursorShape before = form->NWQTreeView->cursor().shape();
  std::vector<Qt::CursorShape> whileListing;
  // The tree is refilled inside the key press below, so the busy cursor can be seen only from
  // within a listing.
  net->OnList = [&] { whileListing.push_back(form->NWQTreeView->cursor().shape()); };

  form->NWTreeList->setFocus();
  // A real key press, so that the list changes the way it does for a user, with the change handler
  // running.
  QTest::keyClick(form->NWTreeList, Qt::Key_Down);
  // Taken off at once, because the clicks further down list containers too and would add ordinary
  // cursors to the record.
  net->OnList = nullptr;

  EXPECT_EQ(form->NWTreeList->currentText(), "U");
  EXPECT_EQ(form->QueueEdit->text(), "");
  EXPECT_EQ(BrowseLines(*form->NWQTreeView), QStringList{"GLOBEX"});
  EXPECT_EQ(net->PreferredTree(), "U");
  // The main window has a component of its own, and it must see the new preferred tree too.
  EXPECT_EQ(main->NWBase_Main->NDSPreferredTree(), "U");
  // Without this the loop below would pass on an empty record.
  ASSERT_FALSE(whileListing.empty());
  for (Qt::CursorShape shape : whileListing) EXPECT_EQ(shape, Qt::WaitCursor);
  EXPECT_EQ(form->NWQTreeView->cursor().shape(), before);
  // A new component, owned by the dialog; the first one is gone.
  EXPECT_TRUE(first.isNull());
  ASSERT_NE(form->NW, nullptr);
  EXPECT_EQ(form->NW->parent(), form);
  EXPECT_EQ(form->NWQTreeView->NWBase(), form->NW);
  EXPECT_EQ(form->NW->NDSContextFlags(), TNWContextFlag::DereferenceAliases | TNWContextFlag::TranslateStrings |
                                             TNWContextFlag::TypelessNames | TNWContextFlag::CanonicalizeNames);

  // Dotted names now resolve in the new tree, browsed or typed.
  Click({"GLOBEX"});
  Click({"GLOBEX", "HQ"});
  EXPECT_EQ(BrowseLines(*form->NWQTreeView), (QStringList{"GLOBEX", "  HQ", "    HQ_LASER"}));
  form->QueueEdit->setText(QStringLiteral("HQ_LASER.HQ.GLOBEX"));
  // The dialog was shown without a modal loop here, yet Return still adds the queue and hides it.
  QTest::keyClick(form->QueueEdit, Qt::Key_Return);
  EXPECT_EQ(QueuePaths(), QStringList{kHqLaser});
  EXPECT_FALSE(form->isVisible());
}

// --- State between showings -------------------------------------------------------------------

TEST_F(AddQueueTest, EscapeClosesLikeCancelAndTheNextShowingFindsEverythingAsItWas) {
  Start();
  const bool escaped = ShowAndDo([&] {
    Click({"ACME"});
    Click({"ACME", "SALES"});
    Click({"ACME", "SALES", "Q1"});
    // Sent to the edit, which must let Escape through to the dialog.
    QTest::keyClick(form->QueueEdit, Qt::Key_Escape);
  });
  EXPECT_TRUE(escaped);
  EXPECT_TRUE(QueuePaths().isEmpty());
  EXPECT_FALSE(main->NoAutoAdd);

  QString selected;
  bool acmeOpen = false;
  bool salesOpen = false;
  QWidget* focused = nullptr;
  const bool cancelled = ShowAndDo([&] {
    // Selection, open nodes and focus are noted while the dialog is up, before Cancel closes it;
    // they are checked afterwards.
    selected = form->QueueEdit->selectedText();
    acmeOpen = Node({"ACME"})->isExpanded();
    salesOpen = Node({"ACME", "SALES"})->isExpanded();
    focused = form->focusWidget();
    QTest::mouseClick(form->CancelButton, Qt::LeftButton);
  });
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(form->QueueEdit->text(), "Q1.SALES.ACME");
  EXPECT_EQ(selected, "Q1.SALES.ACME") << "the showing selects the kept text so that typing replaces it";
  EXPECT_TRUE(acmeOpen && salesOpen);
  EXPECT_EQ(focused, form->QueueEdit);
  EXPECT_TRUE(QueuePaths().isEmpty());
}

TEST_F(AddQueueTest, AChosenTreeStaysChosenAndPreferredAfterTheDialogCloses) {
  Start();
  // Index 1 is U. The handler leaves the dialog open, so ShowAndDo cancels it, and the test shows
  // that cancelling does not take the choice of tree back.
  ShowAndDo([&] { form->NWTreeList->setCurrentIndex(1); });
  EXPECT_EQ(net->PreferredTree(), "U");
  QString shownTree;
  QStringList shownBrowse;
  ShowAndDo([&] {
    shownTree = form->NWTreeList->currentText();
    shownBrowse = BrowseLines(*form->NWQTreeView);
  });
  EXPECT_EQ(shownTree, "U");
  EXPECT_EQ(shownBrowse, QStringList{"GLOBEX"});
  // The main window resolves dotted names in the chosen tree as well.
  main->AddQueue(QStringLiteral(".HQ_LASER.HQ.GLOBEX"));
  // The same dotted name would have been looked for in T before the change, where there is no
  // GLOBEX.
  EXPECT_EQ(QueuePaths(), QStringList{kHqLaser});
}

}  // namespace
