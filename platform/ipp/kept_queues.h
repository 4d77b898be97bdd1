#pragma once

#include "platform/ipp/event_reading.h"
#include "platform/ipp/job_endings.h"
#include "platform/ipp/pacing.h"
#include "platform/network/print_network.h"

#include <QString>
#include <QtGlobal>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace ipp {

// What a watcher keeps of the queues it watches: each one's latest state and jobs, the failure
// its next read raises, how its jobs ended, and when it was last read whole. Printers are named
// in any case; what is kept goes by the name in lower case.
//
// Every read takes a ticket as it begins: what a read finds is kept unless a read begun later
// kept something already, so that a slow read never overwrites a newer one. A failure is kept
// only when no read begun after it succeeded.
class KeptQueues {
 public:
  // `user` is the name the program's requests carry: its own jobs that leave are asked after.
  explicit KeptQueues(QString user) : user_(std::move(user)) {}

  quint64 Ticket() { return ++tickets_; }

  bool Empty() const { return queues_.empty(); }
  // The printers watched, in lower case.
  std::set<QString> Watched() const;
  // The server's spelling of a watched printer's name, once known; else the name as given.
  QString NameOf(const QString& printer) const;

  // Watches the printer from now on (`now`: read whole then), with the state a read found; true
  // when it was not watched before.
  bool Watch(const QString& printer, network::QueueState state, quint64 ticket, Clock::time_point now);
  // Stops watching the printer: nothing of it is kept.
  void Forget(const QString& printer);

  // The failure of a watched printer's latest read, once: the printer is no longer watched.
  std::optional<QString> TakeFailure(const QString& printer);
  // What is kept of a watched printer, its jobs' endings with its state; none when nothing is.
  std::optional<network::QueueState> State(const QString& printer) const;
  std::optional<network::JobsRead> Jobs(const QString& printer) const;

  // What a read found of a watched printer, kept unless something newer is.
  void KeepState(const QString& printer, network::QueueState state, quint64 ticket);
  // Gives the jobs kept now; the jobs found, when the printer is not watched. The same jobs as
  // kept stay the same read, so that the window can tell that nothing changed.
  network::JobsRead KeepJobs(const QString& printer, std::vector<network::Job> jobs, quint64 ticket);
  void KeepFailure(const QString& printer, const QString& why, quint64 ticket);

  // The printers not read whole since `every` before `now`.
  std::set<QString> DueWhole(Clock::time_point now, std::chrono::milliseconds every) const;
  void ReadWhole(const QString& printer, Clock::time_point at);
  // The printers whose state or jobs were last read before the read that took `ticket` began.
  std::set<QString> ReadBefore(quint64 ticket) const;

  // How jobs ended, as events say.
  void KeepEndings(const Changes& changes);
  void Ended(const QString& printer, network::JobEnd end);
  // The next of the user's own jobs to ask after, once, with its printer.
  std::optional<std::pair<QString, QString>> TakeUnsettled();

 private:
  struct Kept {
    QString name;  // the server's spelling, once known
    std::optional<network::QueueState> state;
    network::JobsRead jobs;
    std::optional<QString> failure;  // raised by the next read
    quint64 stateTicket = 0, jobsTicket = 0, failureTicket = 0;
    Clock::time_point wholeRead;  // the last read of both its state and its jobs
    JobEndings endings;
  };

  Kept* Find(const QString& printer);
  const Kept* Find(const QString& printer) const;

  const QString user_;
  std::map<QString, Kept> queues_;  // by printer name in lower case
  quint64 tickets_ = 0;
};

}  // namespace ipp
