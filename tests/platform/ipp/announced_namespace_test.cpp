// The program finding a CUPS server and an IPP Everywhere printer as they announce themselves, in
// a network namespace of the test's own: loopback with multicast on, a private system bus, a
// private Avahi daemon on loopback alone, and the two servers announcing through it. Everything
// started is stopped by its process id and the namespace removed. A kiosk started with a settings
// file naming a queue of each finds them as it starts; a server's queue stays watched while the
// daemon restarts, and the dialog lists the server again. It needs root.

#include "platform/network/print_network.h"
#include "tests/platform/ipp/dialog_driving.h"
#include "tests/servers/server_view.h"
#include "tests/platform/nwlib/browse_tree_probe.h"
#include "tests/servers/child_process.h"
#include "tests/servers/cupsd_fixture.h"
#include "tests/servers/ippeveprinter_fixture.h"
#include "tests/servers/local_process.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/network_setting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <optional>

namespace {

using namespace testing_support;

constexpr int kStartMs = 15000;
// An address beyond loopback for cupsd, which announces only then; inside the namespace only.
const QString kOtherAddress = QStringLiteral("10.233.0.1");

const QString kPrefix = QStringLiteral("spoolwarden-discovery-");

QString Ip(const QStringList& arguments, int* exitCode) {
  return RunProgram(QStringLiteral("ip"), arguments, QProcessEnvironment::systemEnvironment(), {}, exitCode);
}

// Runs ip; gives what went wrong, nothing when nothing did.
QString Run(const QStringList& arguments) {
  int exitCode = 0;
  const QString said = Ip(arguments, &exitCode);
  return exitCode == 0 ? QString() : "ip " + arguments.join(' ') + ": " + said;
}

// A run of this test that was killed (a sanitizer's halt ends it at once) leaves its namespace
// behind, with what it started there: both go, by the ids of the processes inside it.
void RemoveLeftovers() {
  int exitCode = 0;
  for (const QString& line : Ip({"netns", "list"}, &exitCode).split('\n')) {
    const QString name = line.section(' ', 0, 0);
    if (!name.startsWith(kPrefix)) continue;
    const pid_t owner = name.mid(kPrefix.size()).toInt();
    if (owner > 0 && kill(owner, 0) == 0) continue;  // a run still going
    for (const QString& pid : Ip({"netns", "pids", name}, &exitCode).split('\n', Qt::SkipEmptyParts))
      if (pid.toInt() > 0) kill(pid.toInt(), SIGKILL);
    Run({"netns", "delete", name});
  }
}

// A network namespace with loopback up and multicast on it, and an interface of no other use (an
// empty bridge) with an address that is not loopback. The thread that makes it (the test's main thread, which makes the
// program's threads and starts the servers) works inside it until it goes.
class NetworkNamespace {
 public:
  bool Enter(QString* why) {
    RemoveLeftovers();
    for (const QStringList& step : {QStringList{"netns", "add", name_},
                                    {"-n", name_, "link", "set", "lo", "up"},
                                    {"-n", name_, "link", "set", "lo", "multicast", "on"},
                                    {"-n", name_, "link", "add", "sw0", "type", "bridge"},
                                    {"-n", name_, "addr", "add", kOtherAddress + "/24", "dev", "sw0"},
                                    {"-n", name_, "link", "set", "sw0", "up"}}) {
      *why = Run(step);
      if (!why->isEmpty()) return false;
      made_ = true;
    }
    home_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int inside = open(("/run/netns/" + name_).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    const bool entered = home_ >= 0 && inside >= 0 && setns(inside, CLONE_NEWNET) == 0;
    if (inside >= 0) close(inside);
    if (!entered) *why = QStringLiteral("the namespace could not be entered");
    return entered;
  }
  ~NetworkNamespace() {
    if (home_ >= 0) {
      setns(home_, CLONE_NEWNET);
      close(home_);
    }
    if (made_) Run({"netns", "delete", name_});
  }

 private:
  const QString name_ = kPrefix + QString::number(getpid());
  bool made_ = false;
  int home_ = -1;
};

// A system bus of the test's own, and an Avahi daemon on it limited to loopback. The daemon has
// a mount namespace of its own whose /run is empty, so that it meets no other daemon's files.
class PrivateAvahi {
 public:
  bool Start(QString* why) {
    const QString bus = dir_.filePath("bus");
    WriteFile("bus.conf",
              QStringLiteral(
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>system</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>\n"
                  "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/><allow send_destination=\"*\"/>"
                  "<allow receive_sender=\"*\"/></policy></busconfig>\n")
                  .arg(bus));
    WriteFile(
        "avahi.conf",
        QStringLiteral("[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
                       "[wide-area]\nenable-wide-area=no\n[publish]\npublish-hinfo=no\npublish-workstation=no\n"));
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    bus_ = std::make_unique<ChildProcess>(
        QStringLiteral("dbus-daemon"),
        QStringList{"--config-file=" + dir_.filePath("bus.conf"), "--nofork", "--nopidfile"}, environment, QByteArray(),
        dir_.filePath("bus.log"));
    if (!WaitWhileRunning(*bus_, kStartMs, [&] { return QFile::exists(bus); })) {
      *why = "dbus-daemon did not come up: " + bus_->Why() + QString::fromUtf8(ReadFile(dir_.filePath("bus.log")));
      return false;
    }
    // libdbus reads the address once a process, at the first use of the system bus: this must be
    // the first (CTest runs each test in a process of its own).
    address_ = "unix:path=" + bus;
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
    return StartDaemon(why);
  }
  // The daemon ends and another takes its place on the bus, as when it is restarted.
  bool Restart(QString* why) {
    avahi_->Stop();
    avahi_.reset();
    return StartDaemon(why);
  }
  // The daemon first, then its bus; the setting is as it was before.
  ~PrivateAvahi() {
    if (avahi_) avahi_->Stop();
    if (bus_) bus_->Stop();
    if (before_.isNull()) qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    else qputenv("DBUS_SYSTEM_BUS_ADDRESS", before_);
  }
  QString Log() { return QString::fromUtf8(ReadFile(dir_.filePath("avahi.log"))); }

 private:
  bool StartDaemon(QString* why) {
    const QString log = dir_.filePath("avahi.log");
    const qsizetype startedBefore = ReadFile(log).count("Server startup complete");
    avahi_ = std::make_unique<ChildProcess>(
        QStringLiteral("unshare"),
        QStringList{"--mount", "--propagation", "private", "sh", "-c",
                    "mount -t tmpfs tmpfs /run && exec avahi-daemon -f '" + dir_.filePath("avahi.conf") +
                        "' --no-drop-root --no-chroot --no-rlimits"},
        QProcessEnvironment::systemEnvironment(), QByteArray(), log);
    if (!WaitWhileRunning(*avahi_, kStartMs,
                          [&] { return ReadFile(log).count("Server startup complete") > startedBefore; })) {
      *why = "avahi-daemon did not come up: " + avahi_->Why() + QString::fromUtf8(ReadFile(log));
      return false;
    }
    return true;
  }

  void WriteFile(const char* name, const QString& text) {
    QFile file(dir_.filePath(QString::fromLatin1(name)));
    if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
  }

  QTemporaryDir dir_;
  QByteArray before_ = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
  QString address_;
  std::unique_ptr<ChildProcess> bus_, avahi_;
};

// A settings file in `folder` watching `queues`, a new one each time; gives its path.
QString WriteSettings(const QTemporaryDir& folder, const QStringList& queues) {
  static int made = 0;
  const QString path = folder.filePath(QStringLiteral("announced-%1.swd").arg(++made));
  QFile file(path);
  QByteArray text = "SWD1.5=Update=2,\r\n";
  for (const QString& queue : queues) text += queue.toUtf8() + "=Expanded,UseDefaults,\r\n";
  EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
  return path;
}

// The tree the dialog lists for a server announced on `port`; empty while it lists none.
QString TreeOnPort(const TAddQueueForm& form, int port) {
  for (const QString& tree : TreeListItems(form))
    if (tree.endsWith(QStringLiteral(":%1").arg(port))) return tree;
  return {};
}

TEST(AnnouncedServers, InANamespaceOfTheirOwnAreListedInTheDialogAndAQueueOfEachIsWatched) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root for a network namespace: servers found by their announcements not checked";
  QString why;
  NetworkNamespace space;
  ASSERT_TRUE(space.Enter(&why)) << why.toStdString();
  PrivateAvahi avahi;
  ASSERT_TRUE(avahi.Start(&why)) << why.toStdString();
  CupsdServer cupsd;
  cupsd.Announce();
  cupsd.AlsoListenOn(kOtherAddress);
  ASSERT_TRUE(StartWithStoppedPrinters(cupsd, CupsdServer::Policy::Open, {"P1"}, &why)) << why.toStdString();
  ASSERT_FALSE(cupsd.SubmitHeld("P1", QStringLiteral("Letter")).isEmpty()) << "lp refused the job";
  EvePrinter printer;
  printer.Announce();
  ASSERT_TRUE(printer.Start(&why)) << why.toStdString();
  const QString printed = printer.Submit(QStringLiteral("Report"));
  ASSERT_FALSE(printed.isEmpty()) << "the printer refused the job";

  QString cupsTree, printerTree;
  {
    // The program as installed: the machine's own CUPS, which this namespace does not have.
    const NetworkSetting setting{QString()};
    ASSERT_TRUE(setting.Open(&why)) << why.toStdString();
    ModalAnswerer answers;
    std::unique_ptr<TMain> main = StartProgram();
    TAddQueueForm& form = *main->AddQueueForm;
    QStringList browsed;
    WhileDialogShown(*main, answers, [&] {
      EXPECT_TRUE(PumpUntil(
          [&] {
            cupsTree = TreeOnPort(form, cupsd.Port());
            printerTree = TreeOnPort(form, printer.Port());
            return !cupsTree.isEmpty() && !printerTree.isEmpty();
          },
          20000))
          << TreeListItems(form).join(' ').toStdString() << "\n"
          << avahi.Log().toStdString();
      if (cupsTree.isEmpty()) return;
      ChooseTreeByKeys(form, static_cast<int>(TreeListItems(form).indexOf(cupsTree)));
      browsed << BrowseLines(*form.NWQTreeView);
      DoubleClickQueue(form, QStringLiteral("P1"));
    });
    ASSERT_FALSE(printerTree.isEmpty());
    WhileDialogShown(*main, answers, [&] {
      ChooseTreeByKeys(form, static_cast<int>(TreeListItems(form).indexOf(printerTree)));
      browsed << BrowseLines(*form.NWQTreeView);
      DoubleClickQueue(form, printer.Name());
    });
    EXPECT_EQ(browsed, (QStringList{"P1", printer.Name()}));
    EXPECT_EQ(TreeListItems(form).first(), network::Network().TreeNames().first()) << "the configured tree first";
    ASSERT_EQ(main->TreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(TMain::QueueData(main->TreeView1->TopNode(0))->FullName, "NDS:\\\\" + cupsTree + "\\P1");
    EXPECT_EQ(TMain::QueueData(main->TreeView1->TopNode(1))->FullName,
              "NDS:\\\\" + printerTree + "\\" + printer.Name());
    EXPECT_EQ(TreeTexts(*main).size(), 4) << TreeTexts(*main).join('\n').toStdString();

    // Both are watched: a new job on the server and the printer's job cancelled reach the tree.
    ASSERT_FALSE(cupsd.SubmitHeld("P1", QStringLiteral("Invoice")).isEmpty());
    printer.Cancel(printed);
    EXPECT_TRUE(PumpUntil(
        [&] {
          return main->TreeView1->TopNode(0)->childCount() == 2 && main->TreeView1->TopNode(1)->childCount() == 0;
        },
        15000))
        << TreeTexts(*main).join('\n').toStdString();
    // The printer is reached over ipps, which it announces too (at once, or once that sighting
    // is in), with a certificate made out for localhost: one box asks whether to trust it, and
    // the answer's first button does.
    QStringList boxes;
    for (const ui::ModalWindow& seen : answers.Seen())
      if (seen.kind != ui::ModalKind::Dialog) boxes << seen.text.section('\n', 0, 0);
    EXPECT_EQ(boxes, QStringList{"The certificate of the print server " + printerTree +
                                 " is made out for another name (localhost, localhost.local)."});
    EXPECT_EQ(answers.Count(ui::ModalKind::Dialog), 2);
    main.reset();
  }
  if (cupsTree.isEmpty() || printerTree.isEmpty()) return;
  const QString cupsQueue = "NDS:\\\\" + cupsTree + "\\P1";
  const QString printerQueue = "NDS:\\\\" + printerTree + "\\" + printer.Name();
  QTemporaryDir folder;

  {
    // A network that has never browsed, and a kiosk whose settings file names both queues.
    const NetworkSetting setting{QString()};
    ASSERT_TRUE(setting.Open(&why)) << why.toStdString();
    const QString file = WriteSettings(folder, {cupsQueue, printerQueue});
    ModalAnswerer answers;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<TMain> main = StartProgram({"/@", file, "/KIOSK"});
    RecordProperty("StartUpMs", static_cast<int>(clock.elapsed()));
    ASSERT_EQ(main->TreeView1->topLevelItemCount(), 2) << avahi.Log().toStdString();
    EXPECT_EQ(TMain::QueueData(main->TreeView1->TopNode(0))->FullName, cupsQueue);
    EXPECT_EQ(TMain::QueueData(main->TreeView1->TopNode(1))->FullName, printerQueue);
    EXPECT_EQ(TreeTexts(*main).size(), 4)
        << "the server's two jobs, the printer's none: " << TreeTexts(*main).join('\n').toStdString();
    EXPECT_TRUE(answers.Seen().empty()) << "no box: the printer's certificate is trusted since the dialog's add";
  }

  // The server's queue from a settings file, then the dialog, and the daemon restarts: the dialog
  // lists the server again once it is announced anew, and its queue is watched throughout.
  const NetworkSetting setting{QString()};
  ASSERT_TRUE(setting.Open(&why)) << why.toStdString();
  ModalAnswerer answers;
  std::unique_ptr<TMain> main = StartProgram({"/@", WriteSettings(folder, {cupsQueue}), "x"});
  ASSERT_EQ(main->TreeView1->topLevelItemCount(), 1);
  TAddQueueForm& form = *main->AddQueueForm;
  WhileDialogShown(*main, answers,
                   [&] { EXPECT_TRUE(PumpUntil([&] { return !TreeOnPort(form, cupsd.Port()).isEmpty(); }, 20000)); });
  ASSERT_TRUE(avahi.Restart(&why)) << why.toStdString();
  WhileDialogShown(*main, answers, [&] {
    EXPECT_TRUE(PumpUntil([&] { return !TreeOnPort(form, cupsd.Port()).isEmpty(); }, 20000))
        << TreeListItems(form).join(' ').toStdString() << "\n"
        << avahi.Log().toStdString();
  });
  ASSERT_FALSE(cupsd.SubmitHeld("P1", QStringLiteral("Receipt")).isEmpty());
  EXPECT_TRUE(PumpUntil([&] { return main->TreeView1->TopNode(0)->childCount() == 3; }, 15000))
      << TreeTexts(*main).join('\n').toStdString();
  EXPECT_EQ(answers.Seen().size(), 2u) << "the two dialogs, no box";
}

}  // namespace
