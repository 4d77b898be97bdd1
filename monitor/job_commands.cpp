// The commands of the job menu, and moving a job by drag and drop.

#include "monitor/main_unit.h"

#include "dialogs/time_out_box_unit.h"
#include "monitor/job_info_text.h"
#include "platform/network/job_credentials.h"
#include "platform/network/state_reasons.h"
#include "platform/nwlib/info_message.h"
#include "platform/ui/message_boxes.h"

#include <QStatusBar>

using NWPrtQAdmLib_TLB::EPrintQueueError;
using NWPrtQAdmLib_TLB::INWPrintJob;
using NWPrtQAdmLib_TLB::OleBool;

namespace {

constexpr int kNoticeSeconds = 60;

// What tells Release from Hold.
struct JobSwitch {
  OleBool (INWPrintJob::*method)();
  const char* notice;
  const char* failure;
  bool releases;
};

constexpr JobSwitch kRelease{&INWPrintJob::Resume, "Could not Resume Job", "Could not resume job: ", true};
constexpr JobSwitch kHold{&INWPrintJob::Hold, "Could not Pause Job", "Could not pause job: ", false};
// Release of a job held for authentication alone, as its notice asks.
constexpr JobSwitch kAuthenticate{nullptr, "", "Could not release job: ", true};

// A job held for authentication prints once its server has the credentials it wants, which a
// release alone does not give: Release asks for them and sends them. The user waits for the
// answer, so a failure is told in a box.
void Authenticate(TMain& main, INWPrintJob& job) {
  try {
    if (!network::HeldForAuthentication(job.Read()))
      throw EPrintQueueError(network::NoLongerHeldText(network::JobNamed(job.ID(), job.Description())));
    job.Authenticate();
  } catch (const EPrintQueueError& failure) {
    ui::MessageBox(QStringLiteral("Could not release job because:\r") + failure.Message(),
                   QStringLiteral("Spoolwarden: ") + main.NWQ->QueueName(), ui::Icon::Error, ui::Buttons::Ok);
  }
}

// The queue a command re-reads when it ends. It is held by a reference taken before any box, as
// an update during a box may delete the job node, or the queue node with it; a queue that has
// left the tree meanwhile has nothing to re-read.
class QueueToReRead {
 public:
  explicit QueueToReRead(TTreeNode* jobNode) : queue_(jobNode->Parent()) {}
  void ReRead(TMain& main) const {
    if (TTreeNode* queue = queue_.get()) main.RefreshQueue(queue);
  }

 private:
  ui::NodeRef queue_;
};

INWPrintJob SelectedQueueJob(TMain& main, const QString& id) { return main.NWQ->PrintJobs()->Item(QVariant(id)); }

void SwitchJob(TMain& main, const JobSwitch& change) {
  TTreeNode* node = main.TreeView1->Selected();
  const QueueToReRead queue(node);
  const QString id = main.FindJob(node);
  if (!id.isEmpty()) {
    bool done = true;
    try {
      INWPrintJob job = SelectedQueueJob(main, id);
      if (change.releases && (!change.method || network::HeldForAuthentication(job.Read()))) Authenticate(main, job);
      else done = (job.*change.method)() != 0;
    } catch (const EPrintQueueError& failure) {
      main.StatusBar->showMessage(QLatin1String(change.failure) + failure.Message());
    }
    if (!done) main.TimeOutBox->ShowTimeOutBox(QLatin1String(change.notice), kNoticeSeconds);
  }
  main.MenuOpen = false;
  queue.ReRead(main);
}

}  // namespace

QString TMain::FindJob(TTreeNode* jobNode) {
  QString found;
  // The command decides on the queue as it is now, not on what was last seen of it.
  NWQ->SetFullName(QString());
  NWQ->SetFullName(QueueData(jobNode->Parent())->FullName, network::Reading::AsNow);
  const QString id = JobData(jobNode)->JobID;
  // One reading of the queue serves both the count and the search.
  const auto jobs = NWQ->PrintJobs(network::Reading::AsNow);
  const int count = jobs->Count();
  for (int position = 0; position < count; ++position)
    if (jobs->Item(position).ID() == id) found = id;
  if (found.isEmpty())
    StatusBar->showMessage(QStringLiteral("Job ") + id + QStringLiteral(" not available. Try again !"));
  return found;
}

void TMain::DeleteJob() {
  TTreeNode* node = TreeView1->Selected();
  const QueueToReRead queue(node);
  const QString id = FindJob(node);
  const QString queueName = NWQ->QueueName();
  if (!id.isEmpty()) {
    try {
      NWQ->PrintJobs()->Remove(id);
    } catch (const EPrintQueueError& failure) {
      ui::MessageBox(QStringLiteral("Could not remove Job from Queue because:\r") + failure.Message(),
                     QStringLiteral("Spoolwarden: ") + queueName, ui::Icon::Error, ui::Buttons::Ok);
    }
  }
  MenuOpen = false;
  queue.ReRead(*this);
}

void TMain::JobMenuInfoClick() {
  TTreeNode* node = TreeView1->Selected();
  const QueueToReRead queue(node);
  const QString id = FindJob(node);
  if (!id.isEmpty()) {
    QString info;
    try {
      info = JobInfoText(SelectedQueueJob(*this, id), QLocale::system());
    } catch (const EPrintQueueError& failure) {
      StatusBar->showMessage(QStringLiteral("Could not read info: ") + failure.Message());
    }
    if (!info.isEmpty()) nwlib::InfoMessage(info);
  }
  MenuOpen = false;
  queue.ReRead(*this);
}

void TMain::JobMenuReleaseClick() { SwitchJob(*this, kRelease); }

void TMain::JobMenuHoldClick() { SwitchJob(*this, kHold); }

void TMain::JobAuthenticateClick() { SwitchJob(*this, kAuthenticate); }

bool TMain::TreeView1DragOver(QPoint at) {
  TTreeNode* dragged = TreeView1->Selected();
  if (!dragged) return true;
  TTreeNode* target = TreeView1->NodeAt(at);
  return ui::OnItem(TreeView1->HitTestAt(at)) && dragged->Level() == 1 && target && target->Level() == 1 &&
         target->Parent() == dragged->Parent();
}

void TMain::TreeView1DragDrop(QPoint at) {
  TTreeNode* dragged = TreeView1->Selected();
  if (!dragged) return;
  if (!TreeView1DragOver(at)) {
    ui::MessageBox(QStringLiteral("Cannot move Jobs to another Queue"), QStringLiteral("Spoolwarden"), ui::Icon::Error,
                   ui::Buttons::Ok);
    return;
  }
  const QString targetId = JobData(TreeView1->NodeAt(at))->JobID;
  const QueueToReRead queue(dragged);
  const QString id = FindJob(dragged);
  try {
    SelectedQueueJob(*this, id).Move(QVariant(targetId));
  } catch (const EPrintQueueError& failure) {
    ui::MessageBox(QStringLiteral("Could not move job because\n") + failure.Message(), QStringLiteral("Spoolwarden"),
                   ui::Icon::Error, ui::Buttons::Ok);
  }
  queue.ReRead(*this);
}
