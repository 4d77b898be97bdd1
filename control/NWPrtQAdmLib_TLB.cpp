/*
 * Passes calls on print queues and their jobs to the installed network. SetFullName fetches a
 * queue's state, which the properties then read without asking again; PrintJobs asks for the job
 * list separately, and each job taken from it shares that list. Until a queue is selected, the
 * properties, PrintJobs and the queue's changes throw EPrintQueueError.
 */
#include "control/NWPrtQAdmLib_TLB.h"

#include <limits>

namespace NWPrtQAdmLib_TLB {
int INWPrintJob::Size() const {
  // Clamped, since a larger size would not fit: 3,000,000,000 gives 2,147,483,647.
  return static_cast<int>(std::min<qint64>(job_->size, std::numeric_limits<int>::max()));
}

OleBool INWPrintJob::Hold() { return ToOle(network::Network().HoldJob(read_->queue, job_->id)); }

OleBool INWPrintJob::Resume() { return ToOle(network::Network().ResumeJob(read_->queue, job_->id)); }

OleBool INWPrintJob::Authenticate() { return ToOle(network::Network().AuthenticateJob(read_->queue, job_->id)); }

OleBool INWPrintJob::Move(const QVariant& target) {
  network::Network().MoveJob(read_->queue, job_->id, target.toString());
  return kOleTrue;
}

// The variant's type decides the lookup: the string "7" is sought as a job's id, while the integer
// 7 is a position, counted from 0.
INWPrintJob INWPrintJobs::Item(const QVariant& index) const {
  if (index.typeId() == QMetaType::QString) {
    const QString id = index.toString();
    for (std::size_t at = 0; at < read_->jobs->size(); ++at)
      if ((*read_->jobs)[at].id == id) return {read_, at};
    throw EPrintQueueError(QStringLiteral("There is no job %1 in the print queue.").arg(id));
  }
  bool ok = false;
  const int at = index.toInt(&ok);
  if (!ok)
    throw EPrintQueueError(QStringLiteral("There is no job at position %1 in the print queue.").arg(index.toString()));
  return Item(at);
}

INWPrintJob INWPrintJobs::Item(int position) const {
  if (position < 0 || position >= Count())
    throw EPrintQueueError(QStringLiteral("There is no job at position %1 in the print queue.").arg(position));
  return {read_, static_cast<std::size_t>(position)};
}

void INWPrintJobs::RemoveAll() { network::Network().RemoveAllJobs(read_->queue); }

void INWPrintJobs::Remove(const QString& id) { network::Network().RemoveJob(read_->queue, id); }

TNWPrtQAdm::TNWPrtQAdm() {
  if (!network::HasNetwork()) throw EPrintQueueError(QStringLiteral("No print network is open."));
}

void TNWPrtQAdm::SetFullName(const QString& path, network::Reading reading) {
  // Cleared before the lookup, so that an empty path, or a lookup that throws, leaves no queue
  // selected instead of the previous one.
  selected_.reset();
  if (path.isEmpty()) return;
  selected_ = network::Network().Queue(path, reading);
}

const network::QueueState& TNWPrtQAdm::Selected() const {
  if (!selected_) throw EPrintQueueError(QStringLiteral("No print queue is selected."));
  return *selected_;
}

QString TNWPrtQAdm::FullName() const { return Selected().fullName; }
QString TNWPrtQAdm::QueueName() const { return Selected().name; }
QString TNWPrtQAdm::Description() const { return Selected().description; }
QString TNWPrtQAdm::HostServer() const { return Selected().hostServer; }
OleBool TNWPrtQAdm::IsHeld() const { return ToOle(Selected().paused); }
OleBool TNWPrtQAdm::CanSubmitJobs() const { return ToOle(Selected().accepting); }

std::shared_ptr<INWPrintJobs> TNWPrtQAdm::PrintJobs(network::Reading reading) const {
  const QString queue = Selected().fullName;
  return std::make_shared<INWPrintJobs>(queue, network::Network().Jobs(queue, reading));
}

void TNWPrtQAdm::SetCanSubmitJobs(OleBool value) {
  // Throws here, before the network is asked for anything, when no queue is selected.
  const QString queue = Selected().fullName;
  network::Network().SetAccepting(queue, value != 0);
  // Set only once the network's call has returned, so CanSubmitJobs gives the new value without
  // another read, and keeps the old one if the call throws.
  selected_->accepting = value != 0;
}

OleBool TNWPrtQAdm::HoldQueue() {
  const QString queue = Selected().fullName;
  network::Network().PauseQueue(queue);
  selected_->paused = true;
  return kOleTrue;
}

OleBool TNWPrtQAdm::ReleaseQueue() {
  const QString queue = Selected().fullName;
  network::Network().ResumeQueue(queue);
  // As in HoldQueue, the kept state follows the call, for IsHeld to read.
  selected_->paused = false;
  return kOleTrue;
}

}  // namespace NWPrtQAdmLib_TLB
