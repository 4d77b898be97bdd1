#pragma once

#include "platform/ipp/ipp_connection.h"
#include "platform/ipp/server_events.h"
#include "platform/ipp/server_queues.h"
#include "platform/network/print_network.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace ipp {

// Follows one print server on a thread of its own, over a connection of its own, and keeps the
// latest state and jobs of every queue the program watches there. The window's thread reads what
// is kept without waiting for the server; after a command of its own it reads the queue itself
// and keeps what it found, so that what it shows next follows the command.
//
// The server is followed through a subscription to its events: a queue is read again only when
// an event names it. A server without subscriptions has each watched queue read once for each
// time the program reads it (the answer shows at its next read); so has a printer's own service,
// which is not asked for subscriptions.
class ServerWatcher {
 public:
  // `places` tells where the server's queues are; it must outlive the watcher.
  ServerWatcher(ServerAddress address, Deadlines deadlines, ServerQueues& places);
  ~ServerWatcher();
  ServerWatcher(const ServerWatcher&) = delete;
  ServerWatcher& operator=(const ServerWatcher&) = delete;

  // The latest of a watched queue; none when it is not watched (or its jobs were never read).
  // A queue whose latest read failed raises that failure, once: then it is no longer watched.
  std::optional<network::QueueState> State(const QString& printer);
  std::optional<std::vector<network::Job>> Jobs(const QString& printer);

  // Reads begun after a ticket was taken are newer than reads begun before it.
  quint64 Ticket();
  // Watches the queue from now on, with the state a read begun at `ticket` found.
  void Watch(const QString& printer, network::QueueState state, quint64 ticket);
  // Keeps what a read begun at `ticket` found of a watched queue, unless something newer is kept.
  void KeepState(const QString& printer, network::QueueState state, quint64 ticket);
  void KeepJobs(const QString& printer, std::vector<network::Job> jobs, quint64 ticket);

  // Why the server could not be reached, as long as nothing has reached it since.
  std::optional<QString> Unreachable();
  // From the caller's thread: the server gave it no answer. The watcher tries the server at once,
  // then once a pause after each failure.
  void NoteUnreachable(const QString& why);

  // Waits until the watcher has looked at the server once more, from now (tests, benchmarks).
  void CatchUp();

 private:
  struct Kept {
    QString name;  // the server's spelling, once known
    std::optional<network::QueueState> state;
    std::optional<std::vector<network::Job>> jobs;
    std::optional<QString> failure;  // raised by the next read
    bool unreachable = false;        // the failure is the server's, not the queue's
    quint64 stateTicket = 0, jobsTicket = 0, failureTicket = 0;
    bool readSinceLooked = false;   // without subscriptions: read by the program since last read here
    int readsSincePrinter = 0;      // without subscriptions: reads since the printer itself was read
  };
  struct Work {
    std::set<QString> jobs, printers;
    bool probe = false;  // nothing to read, but whether the server answers again
  };

  void Run();
  void Round();
  std::chrono::milliseconds Pause() const;
  Work TakeWork();
  void Follow(Work& work);
  void Read(const Work& work);
  void Probe();
  void Keep(Kept& queue, network::QueueState state, quint64 ticket);
  void KeepFailure(const QString& key, const QString& why, quint64 ticket, bool unreachable);
  std::optional<QString> TakeFailure(std::map<QString, Kept>::iterator kept);
  std::set<QString> Watched() const;
  QString NameOf(const QString& key);

  std::mutex mutex_;
  std::condition_variable wake_, caughtUp_;
  std::map<QString, Kept> queues_;  // by printer name in lower case
  quint64 tickets_ = 0;
  quint64 roundsAsked_ = 0, roundsDone_ = 0;
  bool wanted_ = false;  // a round is wanted now: a queue to follow, or one read on demand
  bool stopping_ = false, stopped_ = false;
  bool polling_ = false;  // the server offers no subscriptions
  std::optional<QString> unreachable_;
  std::chrono::steady_clock::time_point lastRead_;

  ServerQueues& places_;
  // The watcher's thread alone uses these.
  IppConnection connection_;
  ServerEvents events_;
  std::thread thread_;
};

}  // namespace ipp
