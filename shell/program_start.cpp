#include "shell/program_start.h"

#include "monitor/attention_notices.h"
#include "platform/network/print_network.h"
#include "platform/ui/caption_fit.h"
#include "platform/ui/message_boxes.h"
#include "shell/command_line.h"
#include "shell/program_windows.h"
#include "shell/usage_text.h"

#include <QApplication>
#include <QFontInfo>
#include <QScreen>
#include <QThreadPool>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kPaintingThreads = 2;

// The box names the cause the program expects; the real one goes to the terminal.
int SayTheControlIsMissing(const char* cause) {
  std::fprintf(stderr, "spoolwarden: %s\n", cause);
  ui::MessageBox(QStringLiteral("You need the Novell ActiveX NWPQA.OCX control to run this program."),
                 QStringLiteral("Spoolwarden"), ui::Icon::Error, ui::Buttons::Ok);
  return 0;
}

// SPOOLWARDEN_CAPTION_CHECK's report, for a check of an installation: whether the window opened
// and each fixed caption fits its control in the fonts this machine has. Gives 0 when all do.
int ReportCaptions(const TMain& main) {
  QCoreApplication::processEvents();
  std::printf("window %s %dx%d\n", main.isVisible() ? "shown" : "NOT SHOWN", main.width(), main.height());
  bool allFit = main.isVisible();
  for (const ui::CaptionFit& fit : ui::CaptionFits(main)) {
    std::printf("%s\t\"%s\"\t%d of %d pixels\t%s\n", qPrintable(fit.control), qPrintable(fit.caption), fit.needed,
                fit.room, fit.Fits() ? "fits" : "CLIPPED");
    allFit = allFit && fit.Fits();
  }
  std::printf("font %s\n", qPrintable(QFontInfo(main.font()).family()));
  return allFit ? 0 : 1;
}

// Once the window has closed, what it still holds is memory alone: its tree with the nodes' records
// and the reads the notices compare with. Freed node by node and job by job it takes seconds at
// millions of jobs, and the process's end gives it all back at once. Held where it can be reached,
// it is no leak. The network watches none of the queues any more, as when the window goes.
void LeaveToProcessEnd(TMain& main) {
  struct Left {
    QList<QTreeWidgetItem*> nodes;
    std::vector<network::JobsRead> noticed;
  };
  static auto* const left = new std::vector<Left>;
  left->push_back({main.TreeView1->invisibleRootItem()->takeChildren(),
                   main.Attention ? main.Attention->TakeReads() : std::vector<network::JobsRead>()});
  for (const QTreeWidgetItem* node : left->back().nodes)
    if (const TQueueNodeData* queue = TMain::QueueData(static_cast<const TTreeNode*>(node)))
      network::ForgetQueue(queue->FullName);
}

// The network, with its threads, ends as the program leaves, after the window and while everything
// it uses still lives: not in the exit handlers, where statics go in no order of the network's.
struct NetworkEnd {
  NetworkEnd() = default;
  NetworkEnd(const NetworkEnd&) = delete;
  NetworkEnd& operator=(const NetworkEnd&) = delete;
  ~NetworkEnd() { network::InstallNetwork(nullptr); }
};

}  // namespace

int RunProgram(const QStringList& arguments, const NetworkOpener& openNetwork) {
  const TCommandLine commandLine(arguments);
  if (commandLine.AsksForUsage()) {
    ui::OwnerlessBox(UsageText(), QStringLiteral("About"), ui::Icon::None, ui::Buttons::Ok);
    return 1;
  }

  // Qt fills big areas of the window with the threads of its global pool, as many as the cores;
  // two do for a window of this size, and keep the program within its count of threads.
  QThreadPool::globalInstance()->setMaxThreadCount(kPaintingThreads);
  UseProgramPictures();  // the box that says the control is missing has them too
  // The application's title: error reports and notices are captioned with it.
  QApplication::setApplicationName(QStringLiteral("Spoolwarden"));
  // Lets the desktop match the window with the installed entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.spoolwarden.Spoolwarden"));

  // Without its network the print queue control cannot be made.
  QString cause;
  if (!openNetwork(&cause, ShowInStatusLine)) return SayTheControlIsMissing(qPrintable(cause));
  const NetworkEnd networkEnd;
  std::unique_ptr<TMain> main;
  try {
    main = CreateProgramWindows(commandLine.all);
  } catch (const std::exception& failure) {
    return SayTheControlIsMissing(failure.what());
  }
  if (const QScreen* screen = main->screen()) main->move(screen->availableGeometry().center() - main->rect().center());
  main->show();
  if (qEnvironmentVariableIsSet("SPOOLWARDEN_CAPTION_CHECK")) return ReportCaptions(*main);
  QApplication::exec();
  LeaveToProcessEnd(*main);
  return 0;
}
