// The queue list: queue nodes with their job nodes, and the reads that keep them current.

#include "monitor/main_unit.h"

#include "monitor/attention_notices.h"
#include "monitor/completed_jobs_form.h"
#include "monitor/job_rows.h"
#include "monitor/node_descriptions.h"
#include "text/nds_utils.h"
#include "platform/network/job_status.h"
#include "platform/network/print_network.h"
#include "platform/network/state_reasons.h"
#include "platform/ui/message_boxes.h"
#include "resources/resources.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <optional>

namespace {

constexpr qsizetype kNameLength = 255;
constexpr qsizetype kJobIdLength = 30;
const QString kReadFailure = QStringLiteral("Could not read Queue because:\r");

// A collapsed queue with three job nodes reads "Laser (3)"; an expanded or empty one keeps the
// bare name.
QString QueueNodeText(const TQueueNodeData& queue, int jobNodes) {
  if (queue.Expanded || jobNodes == 0) return queue.DisplayName;
  return QStringLiteral("%1 (%2)").arg(queue.DisplayName).arg(jobNodes);
}

bool IsNdsPath(const QString& name) { return name.toUpper().contains(QLatin1String("NDS:\\\\")); }

}  // namespace

TQueueNodeData* TMain::QueueData(const TTreeNode* node) { return node ? node->Data<TQueueNodeData>() : nullptr; }

TJobNodeData* TMain::JobData(const TTreeNode* node) { return node ? node->Data<TJobNodeData>() : nullptr; }

QString TMain::QueuePath(const QString& name) {
  return IsNdsPath(name) ? name : DottedToNDSPath(NWBase_Main->NDSPreferredTree(), name);
}

void TMain::ReadAhead(const QStringList& names) {
  QStringList paths;
  try {
    for (const QString& name : names) paths << QueuePath(name);
  } catch (const std::exception&) {
    return;  // no preferred tree to read in: each add says so
  }
  network::ReadQueuesAhead(paths);
}

TTreeNode* TMain::AddQueue(const QString& name, network::Reading firstRead) {
  auto* record = new TQueueNodeData;
  TTreeNode* node = nullptr;
  try {
    NWQ->SetFullName(QueuePath(name), firstRead);
    record->DottedName = CutText(IsNdsPath(name) ? NDSPathToDotted(name) : name, kNameLength);
    node = new TTreeNode;
    node->SetText(NWQ->QueueName());
    TreeView1->addTopLevelItem(node);
    record->FullName = CutText(NWQ->FullName(), kNameLength);
    record->DisplayName = CutText(NWQ->QueueName(), kNameLength);
    record->UseDefaults = true;
    record->Busy = false;
    record->Expanded = true;
  } catch (const std::exception& failure) {
    delete record;
    delete node;
    ui::OwnerlessBox(kReadFailure + QString::fromUtf8(failure.what()), name, ui::Icon::Error, ui::Buttons::Ok);
    return nullptr;
  }
  node->SetData(record);
  node->SetImageIndex(resources::kQueueImage);
  const ui::NodeRef added(node);
  RefreshQueue(node);
  return added.get();
}

TTreeNode* TMain::RefreshQueue(TTreeNode* queueNode) {
  // A box shown meanwhile lets other code delete queue nodes, the next one too; the caller then
  // goes on with the first one still standing of those that followed it.
  const ui::NodeRef next(queueNode->NextSibling());

  TQueueNodeData* queue = QueueData(queueNode);
  if (MenuOpen || queue->Busy) return next.Standing();
  queue->Busy = true;
  const std::optional<QueueRead> read = ReadQueue(queueNode);
  if (!read) return next.Standing();
  if (Attention) Attention->Read(NWQ->State(), read->jobs->Read());
  ShowJobs(queueNode, read->jobs);
  ShowQueueState(queueNode, *read);
  queue->Busy = false;
  return next.Standing();
}

std::optional<TMain::QueueRead> TMain::ReadQueue(TTreeNode* queueNode) {
  const ui::NodeRef self(queueNode);
  const TQueueNodeData* queue = QueueData(queueNode);
  QueueRead read;
  try {
    NWQ->SetFullName(QString());
    NWQ->SetFullName(queue->FullName);
    read.jobs = NWQ->PrintJobs();
    read.paused = NWQ->IsHeld() != 0;
    read.acceptsJobs = NWQ->CanSubmitJobs() != 0;
  } catch (const std::exception& failure) {
    // A box during the read may already have let the node go; only one still standing has anything
    // to drop.
    if (self.get()) DropUnreadableQueue(queueNode, failure);
    return std::nullopt;
  }
  // A box of the network (a password, say) may have let the node go meanwhile.
  if (!self.get()) return std::nullopt;
  return read;
}

void TMain::DropUnreadableQueue(TTreeNode* queueNode, const std::exception& failure) {
  TQueueNodeData* queue = QueueData(queueNode);
  // Copied now, as the record is deleted before the box that shows the name.
  const QString caption = queue->DottedName;
  network::ForgetQueue(queue->FullName);
  ClearJobs(queueNode, 0);
  delete queue;
  delete queueNode;
  // The box comes last, so that an update running while it is open no longer meets this queue.
  ui::OwnerlessBox(kReadFailure + QString::fromUtf8(failure.what()), caption, ui::Icon::Error, ui::Buttons::Ok);
}

void TMain::ShowJobs(TTreeNode* queueNode, const std::shared_ptr<NWPrtQAdmLib_TLB::INWPrintJobs>& jobs) {
  const int oldCount = queueNode->childCount();
  const int count = jobs->Count();
  // A queue read as it was at the last pass has its job nodes as they should be.
  const auto* shown = dynamic_cast<const JobRows*>(queueNode->Rows());
  if (shown && shown->Read() == jobs->Read() && oldCount == count) return;
  if (count < oldCount) ClearJobs(queueNode, count);
  // Each job node shows the job at its place in the read, and its record names that job.
  for (int position = 0; position < std::min(oldCount, count); ++position) {
    const QString id = CutText(jobs->Item(position).ID(), kJobIdLength);
    if (QString& kept = JobData(queueNode->Child(position))->JobID; kept != id) kept = id;
  }
  QList<QTreeWidgetItem*> added;
  for (int position = oldCount; position < count; ++position) {
    auto* jobNode = new TTreeNode;
    jobNode->SetData(new TJobNodeData{CutText(jobs->Item(position).ID(), kJobIdLength)});
    jobNode->ExpectAt(position);
    jobNode->MarkLeaf();
    added << jobNode;
  }
  queueNode->ShowRows(std::make_shared<JobRows>(jobs));
  if (added.isEmpty()) return;
  TreeView1->AppendChildren(queueNode, added);
  TreeView1->SetDropTarget(static_cast<TTreeNode*>(added.last()));
}

void TMain::ShowQueueState(TTreeNode* queueNode, const QueueRead& read) {
  TQueueNodeData& queue = *QueueData(queueNode);
  const network::QueueState& state = NWQ->State();
  const int jobNodes = queueNode->childCount();
  // Most passes find most queues as they were: their nodes need no look at all.
  if (const std::optional<TQueueShown>& shown = queue.Shown; shown && shown->node == queueNode &&
                                                             shown->jobNodes == jobNodes &&
                                                             shown->expanded == queue.Expanded && shown->state == state)
    return;
  queueNode->SetDescription(QueueNodeDescription(read.paused, read.acceptsJobs, QueueReasonPhrases(state), jobNodes));
  queueNode->SetTone(QueueTone(state));
  if (queue.Expanded) {
    if (jobNodes > 0 && !queueNode->IsExpanded()) queueNode->SetExpanded(true);
    queueNode->SetText(queue.DisplayName);
  } else {
    queueNode->SetText(QueueNodeText(queue, jobNodes));
  }
  queue.Shown = TQueueShown{queueNode, state, jobNodes, queue.Expanded};
}

void TMain::UpdateQ() {
  if (MenuOpen) return;
  UpdateButton->setEnabled(false);
  TreeView1->setUpdatesEnabled(false);
  {
    const ui::TTreeView::Batch batch(*TreeView1);
    for (TTreeNode* node = TreeView1->TopNode(0); node;) node = RefreshQueue(node);
  }
  TCompletedJobsForm::PassAll([this](const QString& fullName) {
    for (int at = 0; at < TreeView1->topLevelItemCount(); ++at)
      if (QueueData(TreeView1->TopNode(at))->FullName == fullName) return true;
    return false;
  });
  TreeView1->setUpdatesEnabled(true);
  TreeView1->viewport()->repaint();
  UpdateButton->setEnabled(true);
  const QLocale locale = QLocale::system();
  const QDateTime now = QDateTime::currentDateTime();
  InfoLabel->setText(QStringLiteral("Last updated: ") + locale.toString(now.date(), QLocale::ShortFormat) +
                     QLatin1Char(' ') + locale.toString(now.time(), QLocale::LongFormat));
}

void TMain::ClearJobs(TTreeNode* queueNode, int from) {
  const int count = queueNode->childCount();
  if (count == 0) return;
  // The nodes are taken out by their place before they are deleted: a node deleted in its tree
  // looks for itself among all its siblings. When all go, they go in one step.
  QList<QTreeWidgetItem*> surplus;
  if (from == 0) {
    surplus = queueNode->takeChildren();
  } else {
    for (int at = count - 1; at >= from; --at) surplus << queueNode->takeChild(at);
  }
  for (QTreeWidgetItem* item : surplus) {
    auto* jobNode = static_cast<TTreeNode*>(item);
    delete JobData(jobNode);
    delete jobNode;
  }
  if (from == 0 && queueNode->IsExpanded()) {
    // The node is left collapsed; this is no collapse by the user, so the queue's own
    // wish to show its jobs stays as it was.
    const QSignalBlocker quiet(TreeView1);
    queueNode->SetExpanded(false);
  }
}

TTreeNode* TMain::RemoveQueue(TTreeNode* queueNode) {
  if (!queueNode) return nullptr;
  // The name is needed here, so this comes before the record is deleted.
  if (const TQueueNodeData* queue = QueueData(queueNode)) network::ForgetQueue(queue->FullName);
  ClearJobs(queueNode, 0);
  delete QueueData(queueNode);
  // Taken while the node still stands in the tree; no box opens before the return, so a plain
  // pointer is enough, unlike in RefreshQueue.
  TTreeNode* next = queueNode->NextSibling();
  delete queueNode;
  return next;
}
