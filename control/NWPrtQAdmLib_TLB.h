#pragma once

// The print queue administration control as the program sees it: a cursor on one queue at a
// time, its job collection, job and owner objects, named as the control's automation interface
// names them. Every failure is thrown as EPrintQueueError.

#include "platform/network/print_network.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace NWPrtQAdmLib_TLB {

// Automation booleans: any value but 0 reads true; true is put as -1.
using OleBool = int;
inline constexpr OleBool kOleTrue = -1;
inline constexpr OleBool kOleFalse = 0;
inline OleBool ToOle(bool value) { return value ? kOleTrue : kOleFalse; }

// The one failure type of the control, with the message text to show: the network's own, which
// the control passes on as it comes.
using EPrintQueueError = network::Failure;

class INWPrintJob;

// The job's owner object.
class INWOwner {
 public:
  explicit INWOwner(QString name) : name_(std::move(name)) {}
  const QString& Name() const { return name_; }  // NDS path of the user

 private:
  QString name_;
};

// What one read of a queue's jobs found. The collection and the job objects taken from it share
// the read, so that taking a job copies none of its texts.
struct CollectionRead {
  QString queue;
  network::JobsRead jobs;
};

// A job of the collection, as the collection read it. Its texts live as long as the job object.
class INWPrintJob {
 public:
  INWPrintJob(std::shared_ptr<const CollectionRead> read, std::size_t at)
      : read_(std::move(read)), job_(&(*read_->jobs)[at]) {}

  int Flags() const { return job_->flags; }
  const QString& Description() const { return job_->description; }
  const QString& Banner() const { return job_->details->banner; }
  int Size() const;
  const QString& ID() const { return job_->id; }
  QDateTime EntryTime() const { return job_->entryTime; }
  const QString& Status() const { return job_->details->status; }
  INWOwner Owner() const { return INWOwner(job_->owner); }
  // The job as read, for what the program notices beyond the members above.
  const network::Job& Read() const { return *job_; }

  // False when the job was not paused or resumed.
  OleBool Hold();
  OleBool Resume();
  // For a job held for authentication: gives its server the credentials it wants, asked of the
  // user; false when the user gave none.
  OleBool Authenticate();
  // Moves the job to the place of the job whose identifier the argument holds.
  OleBool Move(const QVariant& target);

 private:
  std::shared_ptr<const CollectionRead> read_;
  const network::Job* job_;
};

// The jobs of the selected queue, read once when the collection was taken.
class INWPrintJobs {
 public:
  INWPrintJobs(QString queue, network::JobsRead jobs)
      : read_(std::make_shared<const CollectionRead>(CollectionRead{std::move(queue), std::move(jobs)})) {}

  int Count() const { return static_cast<int>(read_->jobs->size()); }
  // An integer is a position from 0, a text a job identifier.
  INWPrintJob Item(const QVariant& index) const;
  INWPrintJob Item(int position) const;
  void RemoveAll();
  void Remove(const QString& id);

  // The network's read behind the collection: the same read again means the same jobs.
  const network::JobsRead& Read() const { return read_->jobs; }

 private:
  std::shared_ptr<const CollectionRead> read_;
};

// The control.
class TNWPrtQAdm {
 public:
  // Creates the control over the process's print network; throws when there is none.
  TNWPrtQAdm();

  // Putting a queue's NDS path selects the queue; putting the empty text deselects. The queue's
  // state is what the network keeps of it, unless `reading` asks for the queue as it is now: a
  // command that decides on what the queue holds does.
  void SetFullName(const QString& path, network::Reading reading = network::Reading::Kept);
  QString FullName() const;
  QString QueueName() const;
  QString Description() const;
  // The selected queue's jobs, kept or as they are now as for SetFullName.
  std::shared_ptr<INWPrintJobs> PrintJobs(network::Reading reading = network::Reading::Kept) const;
  QString HostServer() const;
  OleBool IsHeld() const;
  OleBool CanSubmitJobs() const;
  void SetCanSubmitJobs(OleBool value);
  OleBool HoldQueue();
  OleBool ReleaseQueue();
  // The selected queue as last read, for what the program notices beyond the members above.
  const network::QueueState& State() const { return Selected(); }

 private:
  const network::QueueState& Selected() const;

  std::optional<network::QueueState> selected_;
};

}  // namespace NWPrtQAdmLib_TLB
