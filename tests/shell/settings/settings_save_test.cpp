// Saving settings files from the main window: the bytes written, the round trip through a load,
// replacing a file, and the failures that must leave an old file as it was.

#include "tests/shell/settings/settings_window.h"
#include "tests/support/named_cases.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

using namespace testing_support;
using testing_support::PrintTo;

// Saves the main window's queues and period through the save dialog and compares the file's bytes,
// the boxes shown and the folder's contents with what is expected. SaveAs only queues the answer
// to the dialog, so it has to run before the save button is used, which then blocks until the
// dialog is done. Where a file already exists, the question about replacing it is answered by a
// timer armed from within that handler. The failure tests start from a file with known old bytes
// and check that they survive; FullDisk does this on a small file system that it mounts and fills
// itself.
const QString kUmlautQueue = QStringLiteral("NDS:\\\\T\\ACME\\DRUCKER-\u00dc");
// Its period of 3 differs from the fixture's 7, so old bytes cannot be mistaken for newly saved
// ones.
const QByteArray kOldContent = "SWD1.5=Update=3,\r\nold\r\n";

// Answers the question whether to replace an existing file, once it shows inside the save dialog.
void AnswerReplaceQuestion(QMessageBox::StandardButton answer, QString* question) {
  // The question runs its own event loop inside the save dialog, so the answer must be posted
  // beforehand; the zero timer fires once that loop turns.
  QTimer::singleShot(0, [answer, question] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Without a message box on top nothing is clicked and the caller's text stays empty, which the
    // callers check.
    if (!box) return;
    *question = box->text();
    // The text is copied before this click because the click closes the box.
    box->button(answer)->click();
  });
}

// Chooses a file in the save dialog; an existing file is to be replaced.
void SaveAs(ModalAnswerer& answers, const QString& name, QString* question = nullptr) {
  // The handler runs after SaveAs has returned, so the name is captured by value, and the string
  // behind the pointer must outlive the dialog.
  answers.Then([name, question](const ui::ModalWindow& dialog) {
    // Armed before the name is entered, since entering it brings up the question, and that has to
    // be answered before the dialog can go on.
    if (question) AnswerReplaceQuestion(QMessageBox::Yes, question);
    ChooseFile(dialog, name);
  });
}

TEST_F(SettingsWindow, SavesTheExampleByteForByte) {
  main->AutoUpdateTimeEdit->setText(QStringLiteral("2"));
  main->AddQueue(kQ1);
  // A new queue has both switches on; clearing one shows that each switch is written by itself.
  TMain::QueueData(main->AddQueue(kQ2))->Expanded = false;
  SaveAs(answers, PathOf(QStringLiteral("example.swd")));
  main->SaveButton->click();
  const QStringList lines{"SWD1.5=Update=2,", "NDS:\\\\T\\ACME\\SALES\\Q1=Expanded,UseDefaults,",
                          "NDS:\\\\T\\ACME\\Q2=UseDefaults,"};
  EXPECT_EQ(FileBytes(PathOf(QStringLiteral("example.swd"))),
            QByteArray("SWD1.5=Update=2,\r\nNDS:\\\\T\\ACME\\SALES\\Q1=Expanded,UseDefaults,\r\n"
                       "NDS:\\\\T\\ACME\\Q2=UseDefaults,\r\n"));
  // The window keeps the lines without their CR LF, which only the file has.
  EXPECT_EQ(main->SettingsLines, lines);
  ASSERT_EQ(answers.Seen().size(), 1U);
  EXPECT_EQ(answers.Seen()[0].caption, QStringLiteral("Save Spoolwarden Settings to File"));
}

TEST_F(SettingsWindow, SaveThenLoadIntoAnEmptyTreeRestoresQueuesSwitchesAndPeriod) {
  // The queue must exist on the network before AddQueue can read it, both here and in the second
  // start.
  InstallFixtureNetwork().AddQueue(kUmlautQueue);
  main->AutoUpdateTimeEdit->setText(QStringLiteral("45"));
  for (const QString& name : {kQ2, kUmlautQueue, kQ1}) main->AddQueue(name);
  // Leaves Q2 with Expanded only, the umlaut queue with UseDefaults only and Q1 with neither, so
  // swapped or lost switches would show after the reload.
  TMain::QueueData(main->TreeView1->TopNode(0))->UseDefaults = false;
  TMain::QueueData(main->TreeView1->TopNode(1))->Expanded = false;
  TMain::QueueData(main->TreeView1->TopNode(2))->Expanded = false;
  TMain::QueueData(main->TreeView1->TopNode(2))->UseDefaults = false;
  const std::vector<QueueState> saved = Queues(*main);
  // A name typed without an extension gets the default one.
  SaveAs(answers, PathOf(QStringLiteral("round")));
  main->SaveButtonClick();
  const QString path = PathOf(QStringLiteral("round.swd"));
  EXPECT_TRUE(FileBytes(path).contains(QStringLiteral("DRUCKER-\u00dc=UseDefaults,\r\n").toUtf8()));

  // The third word is needed: with only two arguments the path would be taken for a queue name.
  auto restored = StartProgram({QStringLiteral("/@"), path, QStringLiteral("x")});
  EXPECT_EQ(Queues(*restored), saved);
  EXPECT_EQ(restored->Schedule->UpdateSeconds, 45);
  EXPECT_EQ(restored->AutoUpdateTimeEdit->text(), QStringLiteral("45"));
  EXPECT_EQ(answers.Seen().size(), 1U);
}

TEST_F(SettingsWindow, ReplacingAFileAsksFirst) {
  const QString path = WriteFile(QStringLiteral("old.swd"), kOldContent);
  main->AddQueue(kQ2);
  QString question;
  SaveAs(answers, path, &question);
  main->SaveButtonClick();
  EXPECT_EQ(question, QStringLiteral("old.swd already exists.\nDo you want to replace it?"));
  EXPECT_EQ(FileBytes(path), WithQueues("SWD1.5=Update=7,\r\n{Q2}=Expanded,UseDefaults,\r\n"));
}

TEST_F(SettingsWindow, CancelledSaveWritesNothing) {
  const QString path = WriteFile(QStringLiteral("old.swd"), kOldContent);
  main->AddQueue(kQ2);
  // No answer is queued, so the dialog closes without a file having been chosen.
  main->SaveButtonClick();
  EXPECT_EQ(FileBytes(path), kOldContent);
  EXPECT_EQ(Shown(answers), QStringList{});
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"old.swd"});
}

TEST_F(SettingsWindow, ReadOnlyFileIsNotReplaced) {
  const QString path = WriteFile(QStringLiteral("locked.swd"), kOldContent);
  // The folder stays writable, and a rename over the file needs no more than that, so the
  // read-only bits protect it only if the save heeds them.
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
  main->AddQueue(kQ2);
  QString question;
  SaveAs(answers, path, &question);
  main->SaveButtonClick();
  EXPECT_FALSE(question.isEmpty());
  EXPECT_EQ(Shown(answers), QStringList{SaveFailureBox(QStringLiteral("Cannot create file ") + path)});
  EXPECT_EQ(FileBytes(path), kOldContent);
  // Nothing is left behind in the folder either.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"locked.swd"});
}

TEST_F(SettingsWindow, SaveIntoAMissingFolderSaysTheFileCannotBeCreated) {
  const QString path = PathOf(QStringLiteral("no such folder/settings.swd"));
  SaveAs(answers, path);
  main->SaveButtonClick();
  EXPECT_EQ(Shown(answers), QStringList{SaveFailureBox(QStringLiteral("Cannot create file ") + path)});
  EXPECT_FALSE(QFile::exists(path));
}

// Saves onto a disk that is full or nearly so: a small file system of its own, mounted for the
// test (which needs root, as the tests have in CI), filled up but for `freePages` pages.
struct FullDiskCase {
  const char* name;
  int freePages;
  int queues;            // how many queues the saved file names
  qsizetype nameLength;  // the length of each queue's name
  bool fits;
};


class FullDisk : public SettingsWindow, public ::testing::WithParamInterface<FullDiskCase> {
 protected:
  // The size of a tmpfs block where memory pages are 4 KiB; the 64k disk then holds 16 of them.
  static constexpr qint64 kPage = 4096;

  void SetUp() override {
    SettingsWindow::SetUp();
    // The skip leaves SetUp before anything is mounted, and TearDown still runs, which is why it
    // asks `mounted` first.
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system to fill up needs root; run the tests as root";
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("disk")));
    disk = PathOf(QStringLiteral("disk"));
    const QByteArray where = QFile::encodeName(disk);
    ASSERT_EQ(mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    mounted = true;
  }
  void TearDown() override {
    if (mounted) {
      // Detaching works even while a file there is still open, and it has to happen before the
      // temporary folder, which contains the mount point, is removed.
      EXPECT_EQ(umount2(QFile::encodeName(disk).constData(), MNT_DETACH), 0) << std::strerror(errno);
    }
  }

  // Fills the disk to the brim, then gives back `pages` pages.
  void FillLeaving(int pages) {
    QFile filler(disk + QStringLiteral("/filler"));
    // Unbuffered, so that a full disk shows in the result of write itself and ends the loop below.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray page(kPage, 'f');
    while (filler.write(page) == kPage) {
    }
    // Rounds down to whole pages before giving any back: 61440 bytes with one page to free become
    // 57344.
    ASSERT_TRUE(filler.resize(filler.size() / kPage * kPage - pages * kPage));
  }

  QString disk;
  bool mounted = false;
};

TEST_P(FullDisk, ASaveReplacesTheFileWholeOrLeavesItAsItWasAndSaysSo) {
  const FullDiskCase& c = GetParam();
  simnet::SimNetwork& network = InstallFixtureNetwork();
  QByteArray saved = "SWD1.5=Update=7,\r\n";
  for (int at = 0; at < c.queues; ++at) {
    QString name = QStringLiteral("NDS:\\\\T\\ACME\\Q%1-").arg(at);
    // Pads to the exact length; nameLength must exceed the prefix, which has 16 characters for Q0.
    name += QString(c.nameLength - name.size(), QLatin1Char('x'));
    network.AddQueue(name);
    main->AddQueue(name);
    saved += name.toLocal8Bit() + "=Expanded,UseDefaults,\r\n";
  }
  const QByteArray old = "SWD1.5=Update=3,\r\nNDS:\\\\T\\ACME\\SALES\\Q1=Expanded,UseDefaults,\r\n";
  const QString path = disk + QStringLiteral("/settings.swd");
  {
    // The inner block closes the file, so its bytes hold their page before the filler takes the
    // rest.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(old), old.size());
  }
  FillLeaving(c.freePages);
  answers.Clear();

  QString question;
  SaveAs(answers, path, &question);
  main->SaveButtonClick();

  EXPECT_FALSE(question.isEmpty()) << "the file was there to be replaced";
  if (c.fits) {
    EXPECT_EQ(Shown(answers), QStringList{});
    EXPECT_EQ(FileBytes(path), saved);
  } else {
    // Says "write" and not "create": the new file can be made, but there is no room for its bytes.
    EXPECT_EQ(Shown(answers), QStringList{SaveFailureBox(QStringLiteral("Cannot write file ") + path)});
    EXPECT_EQ(FileBytes(path), old);
  }
  EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), (QStringList{"filler", "settings.swd"}))
      << "no half-written file is left behind";
}

// The old file keeps its page until the new one is complete, so the new one needs room of its own.
// The small file has 18 + 64 = 82 bytes and fits in one page; the larger has 18 + 40 * 279 = 11178
// bytes and needs three.
INSTANTIATE_TEST_SUITE_P(Saves, FullDisk,
                         ::testing::Values(FullDiskCase{"small_file_on_a_full_disk", 0, 1, 40, false},
                                           FullDiskCase{"small_file_with_a_page_free", 1, 1, 40, true},
                                           FullDiskCase{"larger_file_than_the_room_left", 1, 40, 255, false}),
                         testing_support::RowName());

}  // namespace
