#pragma once

#include "platform/ipp/catching_up.h"
#include "platform/ipp/ended_lists.h"
#include "platform/ipp/ipp_connection.h"
#include "platform/ipp/kept_queues.h"
#include "platform/ipp/pacing.h"
#include "platform/ipp/round_schedule.h"
#include "platform/ipp/server_events.h"
#include "platform/ipp/server_queues.h"
#include "platform/ipp/strand_pool.h"
#include "platform/ipp/window_wait.h"
#include "platform/network/print_network.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace ipp {

// Follows one print server on a strand of the network's pool, over a connection of its own, and
// keeps the latest state and jobs of exactly the queues the program shows there. The window's
// thread reads what is kept without waiting for the server. Between its looks the watcher holds no
// thread: the strand's timer brings it back when the next look is due.
//
// The watcher is paced by the update passes: told when the next pass is due, it looks at the
// server once, shortly before it, so that the pass shows the server as it was a moment ago; a pass
// that finds nothing that recent asks for a round of its own. A look is one fetch of the server's
// events, then one read of each queue they name (and of each queue not read whole for a while); a
// server without subscriptions, and a printer's own service, has each queue read. Without passes
// the watcher asks nothing. After a failure it waits before it asks again, longer after each.
//
// A queue's state tells how its jobs that left lately ended, as the events said. A job of the
// user's own that left without an event saying how (a server without events, or events lost) is
// asked after once, a few jobs a round at the most.
class ServerWatcher : public CatchingUp {
 public:
  static constexpr int kEndingsAskedPerRound = 3;

  // `places` tells where the server's queues are and `credentials` holds a password given for
  // reading; both must outlive the watcher, and so must `wait`, which it wakes after each round.
  ServerWatcher(ServerAddress address, Deadlines deadlines, Pacing pacing, ServerQueues& places,
                std::shared_ptr<ReadCredentials> credentials, WindowWait& wait, StrandPool& pool);
  ~ServerWatcher() override;
  ServerWatcher(const ServerWatcher&) = delete;
  ServerWatcher& operator=(const ServerWatcher&) = delete;

  // Begins to leave without waiting: the subscription is ended, and the destructor waits at most
  // a short while for that (from `until`, when given: all watchers of a network leave at once).
  void Stop();
  void LeaveBy(Clock::time_point until);

  // The window's reads of a queue. A kept read gives what is kept of a watched queue; a queue
  // whose latest read failed raises that failure, once, and is no longer watched. What is not kept
  // (a first read), and any read as now, `ask` reads from the server on the window's request
  // worker; what it finds is kept unless something newer is, and a first read of the state starts
  // watching the queue. A kept read of a server that has just failed to answer fails at once, so
  // that the queues of a start-up on it cost one wait in all.
  network::QueueState Queue(const QString& printer, network::Reading reading,
                            const std::function<network::QueueState()>& ask);
  network::JobsRead Jobs(const QString& printer, network::Reading reading,
                         const std::function<std::vector<network::Job>()>& ask);
  // For the adds to come (a start-up's, a settings file's): reads the state and jobs of each of
  // `printers` not watched yet, on the watcher's own strand and connection, then calls `done` there.
  // The server's events are followed first where it has them, so that the rounds after ask only
  // for what changed since; a CUPS server's queues are read whole, in two requests, a printer's
  // one by one. The first kept read of each, soon after, takes what was found (or raises what
  // failed) without asking again. After a server that did not answer the rest are not asked: their
  // adds fail at once. What wants a password or an answer of the user is left to the adds, which ask.
  void ReadAhead(std::vector<QString> printers, std::function<void()> done);
  // After a command on the queue, what it changed, read over the command's own connection: the
  // queue's jobs, and its state too when `stateToo`. The command was carried out whatever this
  // read meets.
  void KeepAfterCommand(IppConnection& connection, const QString& printer, const QueuePlace& queue, bool stateToo);
  // Stops watching the queue: nothing of it is kept or asked any more.
  void Forget(const QString& printer);
  // The ended jobs of the watched queues that the window shows, read at each round (by the
  // queue's key: its name in lower case).
  EndedLists& Ended() { return ended_; }

  // Why the server could not be reached, after it did not answer and until the next pass.
  std::optional<QString> Unreachable();
  // From the window's requests: the server gave no answer.
  void NoteUnreachable(const QString& why);

  // The next update pass is expected at `at`; none when passes come only when asked for.
  void ExpectPass(std::optional<Clock::time_point> at);
  // What a pass must wait for so that what is kept shows the server as it was at `since` or
  // later: the number of a round to wait for, or none when what is kept will do (or nothing can
  // be waited for: the server is resting after a failure, or has hung in a round).
  std::optional<quint64> RoundSince(Clock::time_point since);
  bool RoundDone(quint64 round);

  void CatchUp() override;

 private:
  // What is kept of a watched queue; none when it is not watched.
  std::optional<network::QueueState> KeptState(const QString& printer);
  std::optional<network::JobsRead> KeptJobs(const QString& printer);
  // Runs a read of the window's, with the ticket taken as it began.
  template <typename Ask>
  auto Asked(network::Reading reading, const Ask& ask);
  // Reads begun after a ticket was taken are newer than reads begun before it.
  quint64 Ticket();
  // Watches the queue from now on, with the state a read begun at `ticket` found.
  void Watch(const QString& printer, network::QueueState state, quint64 ticket);
  // Keeps what a read begun at `ticket` found of a watched queue, unless something newer is kept.
  void KeepState(const QString& printer, network::QueueState state, quint64 ticket);
  // Gives the read kept now (that one when the queue is not watched).
  network::JobsRead KeepJobs(const QString& printer, std::vector<network::Job> jobs, quint64 ticket);

  // A printer's read for the adds, until its first kept reads take it.
  struct Ahead {
    std::optional<network::QueueState> state;
    std::optional<std::vector<network::Job>> jobs;
    std::exception_ptr failure;  // raised by the read that finds nothing
    quint64 ticket = 0;
    Clock::time_point at;
  };
  // On the strand: what ReadAhead does.
  void ReadAheadNow(const std::vector<QString>& printers);
  // Reads the printers whole where the server takes that; gives those it did not read.
  std::vector<QString> ReadAheadWhole(const std::vector<QString>& printers);
  // Reads one printer for its add; false when the server did not answer.
  bool ReadOneAhead(const QString& printer);
  // Subscribes to the server's events unless it is resting after their failure, has refused them,
  // or is a printer's own service.
  void SubscribeAhead();
  // Subscribes to the server's events; false when it refuses subscriptions.
  bool Subscribe();
  // Runs `ask`, a request of the event side: a server whose events fail rests them for a while,
  // and its queues are read themselves meanwhile; a password or a certificate asked for is raised.
  template <typename Ask>
  void AskEvents(const Ask& ask);
  // With the lock held: the read for the adds of the printer, when there is one still fresh.
  Ahead* FindAhead(const QString& printer);
  std::optional<std::pair<network::QueueState, quint64>> TakeAheadState(const QString& printer);
  std::optional<std::pair<std::vector<network::Job>, quint64>> TakeAheadJobs(const QString& printer);

  // What a round reads, by queue key.
  struct Work {
    std::set<QString> jobs, printers;
  };

  // On the strand: does what is due now, then arranges the next step.
  void Step();
  // With the lock held: posts the next step when it is due now, else arms the strand's timer for
  // it, or for nothing when only a call can make one due.
  void Arrange();
  void Round();
  void Follow(Work& work);
  // Reads a CUPS server's queues at once where the round reads them all; takes out of `work`
  // what it kept.
  void ReadWhole(Work& work);
  // Whether two requests read all of `watched` (the strand's alone).
  bool ReadsWhole(const std::set<QString>& watched) const;
  void Read(const Work& work);
  void AskEndings();
  void Fail(const TransportFailure& failure, quint64 ticket);
  bool Leave();
  void KeepFailure(const QString& key, const QString& why, quint64 ticket);
  // With the lock held: a queue was dropped from what is kept.
  void Dropped();
  QString NameOf(const QString& key);

  const Pacing pacing_;
  std::mutex mutex_;
  std::condition_variable caughtUp_;
  // Used with the lock held.
  KeptQueues kept_;
  RoundSchedule rounds_;
  BackOff eventsRest_;  // the event side's, after it failed
  BackOff leaveRest_;   // after the end of the subscription got no answer
  bool stopping_ = false, stopped_ = false;
  bool stepPosted_ = false;
  bool holds_ = false;  // a subscription to end, as the strand last saw
  std::optional<Clock::time_point> leaveBy_;
  bool polling_ = false;     // the server offers no subscriptions
  bool readWhole_ = true;    // until the server refuses reads of all its queues at once
  bool subscribed_ = false;  // as the events say, for the window's thread
  std::optional<QString> unreachable_;
  Clock::time_point unreachableUntil_;
  EndedLists ended_;
  std::map<QString, Ahead> ahead_;  // by queue key

  ServerQueues& places_;
  WindowWait& wait_;
  // The strand's tasks alone use these.
  IppConnection connection_;
  ServerEvents events_;
  Strand strand_;
};

}  // namespace ipp
