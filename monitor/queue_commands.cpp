// The commands of the queue menu.

#include "monitor/main_unit.h"

#include "monitor/completed_jobs_form.h"
#include "platform/ui/message_boxes.h"
#include "resources/resources.h"

#include <QAction>

using NWPrtQAdmLib_TLB::EPrintQueueError;

namespace {

// Runs a change of one of the queue's switches on the control's current queue. A failure shows
// the bare message under the queue's name; the halt ends in every case.
template <typename Change>
void ChangeQueueSwitch(TMain& main, Change change) {
  QString queueName;
  try {
    queueName = main.NWQ->QueueName();
    change();
  } catch (const EPrintQueueError& failure) {
    ui::MessageBox(failure.Message(), queueName, ui::Icon::Error, ui::Buttons::Ok);
  }
  main.MenuOpen = false;
}

void TurnOver(QAction* item) { item->setChecked(!item->isChecked()); }

}  // namespace

void TMain::DeleteAllJobsMenuClick() {
  QString queueName;
  try {
    queueName = NWQ->QueueName();
    // The queue as it is now: its jobs, and whether it is paused, which someone may have changed
    // since the menu's check mark was read.
    NWQ->SetFullName(NWQ->FullName(), network::Reading::AsNow);
    const auto jobs = NWQ->PrintJobs(network::Reading::AsNow);
    const bool paused = NWQ->IsHeld() != 0;
    if (jobs->Count() > 0) jobs->RemoveAll();
    MenuOpen = false;
    // Deleting the jobs must not change whether the queue is paused.
    if (paused) {
      NWQ->HoldQueue();
    } else {
      NWQ->ReleaseQueue();
    }
    RefreshQueue(TreeView1->Selected());
  } catch (const EPrintQueueError& failure) {
    ui::MessageBox(QStringLiteral("Could not delete all print jobs because:") + failure.Message(),
                   QStringLiteral("Spoolwarden :") + queueName, ui::Icon::Error, ui::Buttons::Ok);
  }
  MenuOpen = false;
}

void TMain::QueueMenu_CompletedJobsClick() {
  MenuOpen = false;
  if (const TQueueNodeData* queue = QueueData(TreeView1->Selected()))
    TCompletedJobsForm::ShowFor(this, queue->FullName, queue->DottedName);
}

void TMain::DeleteThisQueueMenuClick() {
  MenuOpen = false;
  RemoveQueue(TreeView1->Selected());
}

void TMain::MoveThisQueueToTheTopMenuClick() {
  MenuOpen = false;
  TTreeNode* old = TreeView1->Selected();
  auto* moved = new TTreeNode;
  moved->SetText(old->text(0));
  moved->SetImageIndex(resources::kQueueImage);
  // The record passes to the new node as it is: names, Expanded and UseDefaults come along.
  moved->SetData(QueueData(old));
  old->SetData<TQueueNodeData>(nullptr);
  TreeView1->insertTopLevelItem(0, moved);
  ClearJobs(old, 0);
  delete old;
  RefreshQueue(TreeView1->TopNode(0));
  TreeView1->viewport()->repaint();
}

void TMain::QueueMenu_ShowExpandedClick() {
  MenuOpen = false;
  TurnOver(QueueMenu_ShowExpanded);
  TTreeNode* node = TreeView1->Selected();
  const ui::NodeRef queue(node);
  QueueData(node)->Expanded = QueueMenu_ShowExpanded->isChecked();
  // Collapsing raises the collapse event, whose re-read may take the queue out of the tree.
  if (!QueueData(node)->Expanded) node->setExpanded(false);
  if (TTreeNode* still = queue.get()) RefreshQueue(still);
}

void TMain::QueueMenu_CanSubmitJobs_MenuClick() {
  ChangeQueueSwitch(*this, [this] {
    TurnOver(QueueMenu_CanSubmitJobs_Menu);
    NWQ->SetCanSubmitJobs(NWPrtQAdmLib_TLB::ToOle(QueueMenu_CanSubmitJobs_Menu->isChecked()));
  });
}

void TMain::QueueMenu_HoldQueue_MenuClick() {
  ChangeQueueSwitch(*this, [this] {
    if (QueueMenu_HoldQueue_Menu->isChecked()) {
      NWQ->ReleaseQueue();
    } else {
      NWQ->HoldQueue();
    }
    TurnOver(QueueMenu_HoldQueue_Menu);
  });
}
