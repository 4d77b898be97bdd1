#include "platform/ipp/server_watcher.h"

#include "platform/ipp/queue_reading.h"

#include <algorithm>

namespace ipp {
namespace {

using namespace std::chrono_literals;

// A round timed for a pass begins this long before it: the time the last round took and a little
// more, within these bounds, so that the pass shows the server as it was less than half a second
// before.
constexpr auto kShortestLead = 100ms;
constexpr auto kLongestLead = 350ms;
constexpr auto kLeadMargin = 100ms;
// A round that has run this long (a server slow to answer, or hung) is not waited for by a pass.
constexpr auto kHungRound = 1500ms;
// Leaving waits this long for the server's answer to the end of the subscription, then gives up.
constexpr double kCancelSeconds = 0.4;
constexpr auto kLeaveWait = 600ms;
constexpr auto kCatchUpWait = 20s;

QString Key(const QString& printer) { return printer.toLower(); }

}  // namespace

ServerWatcher::ServerWatcher(ServerAddress address, Deadlines deadlines, Pacing pacing, ServerQueues& places,
                             std::shared_ptr<ReadCredentials> credentials, WindowWait& wait)
    : pacing_(pacing),
      places_(places),
      wait_(wait),
      user_(QString::fromUtf8(cupsUser())),
      connection_(std::move(address), deadlines, Waiter::Watcher, std::move(credentials)),
      thread_([this] { Run(); }) {}

ServerWatcher::~ServerWatcher() {
  Stop();
  {
    std::unique_lock lock(mutex_);
    // A round that waits for a silent server is not waited for.
    const Clock::time_point until = leaveBy_.value_or(Clock::now() + kLeaveWait);
    if (!caughtUp_.wait_until(lock, until, [this] { return stopped_; })) connection_.Interrupt();
  }
  thread_.join();
}

void ServerWatcher::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
  }
  // A request under way is not waited for: the end of the subscription is what leaving asks.
  connection_.EndWait();
}

void ServerWatcher::LeaveBy(Clock::time_point until) {
  {
    const std::lock_guard lock(mutex_);
    leaveBy_ = until;
  }
  Stop();
}

std::optional<QString> ServerWatcher::TakeFailure(std::map<QString, Kept>::iterator kept) {
  if (!kept->second.failure) return std::nullopt;
  const QString why = *kept->second.failure;
  queues_.erase(kept);
  wake_.notify_all();  // a server with nothing left to watch is left
  if (queues_.empty()) connection_.EndWait();
  return why;
}

template <typename Ask>
auto ServerWatcher::Asked(network::Reading reading, const Ask& ask) {
  // A read as now waits for the server as long as it must.
  if (const auto why = Unreachable(); why && reading == network::Reading::Kept) throw TransportFailure(*why);
  const quint64 ticket = Ticket();
  try {
    return std::make_pair(ask(), ticket);
  } catch (const PasswordFailure&) {
    throw;  // the server is there
  } catch (const TransportFailure& failure) {
    NoteUnreachable(failure.Message());
    throw;
  }
}

network::QueueState ServerWatcher::Queue(const QString& printer, network::Reading reading,
                                         const std::function<network::QueueState()>& ask) {
  if (reading == network::Reading::Kept)
    if (auto kept = KeptState(printer)) return std::move(*kept);
  auto [state, ticket] = Asked(reading, ask);
  Watch(printer, state, ticket);
  return state;
}

network::JobsRead ServerWatcher::Jobs(const QString& printer, network::Reading reading,
                                      const std::function<std::vector<network::Job>()>& ask) {
  if (reading == network::Reading::Kept)
    if (auto kept = KeptJobs(printer)) return std::move(*kept);
  auto [jobs, ticket] = Asked(reading, ask);
  return KeepJobs(printer, std::move(jobs), ticket);
}

void ServerWatcher::KeepAfterCommand(IppConnection& connection, const QString& printer, const QueuePlace& queue,
                                     bool stateToo) {
  try {
    if (stateToo) {
      const quint64 ticket = Ticket();
      KeepState(printer, ReadPrinter(connection, queue), ticket);
    }
    const quint64 ticket = Ticket();
    KeepJobs(printer, ReadQueueJobs(connection, queue), ticket);
  } catch (const network::Failure&) {
    // The next look at the server tells the rest.
  }
}

std::optional<network::QueueState> ServerWatcher::KeptState(const QString& printer) {
  const std::lock_guard lock(mutex_);
  const auto kept = queues_.find(Key(printer));
  if (kept == queues_.end()) return std::nullopt;
  if (const auto why = TakeFailure(kept)) throw network::Failure(*why);
  std::optional<network::QueueState> state = kept->second.state;
  if (state) state->endedJobs = kept->second.endings.Kept();
  return state;
}

std::optional<network::JobsRead> ServerWatcher::KeptJobs(const QString& printer) {
  const std::lock_guard lock(mutex_);
  const auto kept = queues_.find(Key(printer));
  if (kept == queues_.end()) return std::nullopt;
  if (const auto why = TakeFailure(kept)) throw network::Failure(*why);
  if (!kept->second.jobs) return std::nullopt;
  return kept->second.jobs;
}

quint64 ServerWatcher::Ticket() {
  const std::lock_guard lock(mutex_);
  return ++tickets_;
}

void ServerWatcher::Watch(const QString& printer, network::QueueState state, quint64 ticket) {
  const std::lock_guard lock(mutex_);
  const auto [kept, added] = queues_.try_emplace(Key(printer));
  Keep(kept->second, std::move(state), ticket);
  kept->second.wholeRead = Clock::now();
  // The server's events are followed from now on, before the program's next reads of it.
  if (added && !subscribed_ && !polling_ && places_.Kind() != ServerKind::Printers) {
    roundsAsked_ = std::max(roundsAsked_, std::max(roundServed_, roundsDone_) + 1);
    wake_.notify_all();
  }
}

void ServerWatcher::KeepState(const QString& printer, network::QueueState state, quint64 ticket) {
  const std::lock_guard lock(mutex_);
  const auto kept = queues_.find(Key(printer));
  if (kept != queues_.end()) Keep(kept->second, std::move(state), ticket);
}

// With the lock held.
void ServerWatcher::Keep(Kept& queue, network::QueueState state, quint64 ticket) {
  if (ticket > queue.stateTicket) {
    queue.name = state.name.isEmpty() ? queue.name : state.name;
    queue.state = std::move(state);
    queue.stateTicket = ticket;
  }
  if (ticket > queue.failureTicket) queue.failure.reset();
  unreachable_.reset();
}

network::JobsRead ServerWatcher::KeepJobs(const QString& printer, std::vector<network::Job> jobs, quint64 ticket) {
  const std::lock_guard lock(mutex_);
  const auto kept = queues_.find(Key(printer));
  if (kept == queues_.end()) return std::make_shared<const std::vector<network::Job>>(std::move(jobs));
  Kept& queue = kept->second;
  if (ticket > queue.jobsTicket) {
    // The same jobs stay the same read, so that the window can tell that nothing changed.
    if (!queue.jobs || *queue.jobs != jobs) {
      if (queue.jobs) queue.endings.Read(*queue.jobs, jobs, user_);
      queue.jobs = std::make_shared<const std::vector<network::Job>>(std::move(jobs));
    }
    queue.jobsTicket = ticket;
  }
  if (ticket > queue.failureTicket) queue.failure.reset();
  unreachable_.reset();
  return queue.jobs;
}

void ServerWatcher::KeepFailure(const QString& key, const QString& why, quint64 ticket) {
  const std::lock_guard lock(mutex_);
  const auto kept = queues_.find(key);
  if (kept == queues_.end()) return;
  Kept& queue = kept->second;
  // A read that succeeded after this one began knows better.
  if (ticket < queue.stateTicket || ticket < queue.jobsTicket || ticket < queue.failureTicket) return;
  queue.failure = why;
  queue.failureTicket = ticket;
}

void ServerWatcher::Forget(const QString& printer) {
  bool none = false;
  {
    const std::lock_guard lock(mutex_);
    queues_.erase(Key(printer));
    none = queues_.empty();
    wake_.notify_all();  // a server with nothing left to watch is left
  }
  // What is asked for no queue at all is not waited for.
  if (none) connection_.EndWait();
}

std::optional<QString> ServerWatcher::Unreachable() {
  const std::lock_guard lock(mutex_);
  if (Clock::now() >= unreachableUntil_) unreachable_.reset();
  return unreachable_;
}

void ServerWatcher::NoteUnreachable(const QString& why) {
  const std::lock_guard lock(mutex_);
  unreachable_ = why;
  unreachableUntil_ = Clock::now() + pacing_.unreachableFor;
}

void ServerWatcher::ExpectPass(std::optional<Clock::time_point> at) {
  const std::lock_guard lock(mutex_);
  expectedPass_ = at;
  // The first reads after a pass are the user's own adds: each asks the server again.
  unreachable_.reset();
  wake_.notify_all();
}

std::optional<quint64> ServerWatcher::RoundSince(Clock::time_point since) {
  const std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  if (queues_.empty() || stopping_ || now < restUntil_ || lastRoundBegan_ >= since) return std::nullopt;
  if (roundServed_ != 0) {
    if (roundBegan_ >= since) return roundServed_;
    if (now - roundBegan_ > kHungRound) return std::nullopt;
    roundsAsked_ = std::max(roundsAsked_, roundServed_ + 1);
  } else {
    roundsAsked_ = std::max(roundsAsked_, roundsDone_ + 1);
  }
  wake_.notify_all();
  return roundsAsked_;
}

bool ServerWatcher::RoundDone(quint64 round) {
  const std::lock_guard lock(mutex_);
  return roundsDone_ >= round || stopping_ || queues_.empty() || Clock::now() < restUntil_;
}

void ServerWatcher::CatchUp() {
  std::unique_lock lock(mutex_);
  const quint64 round = roundsAsked_ = std::max(roundsAsked_, std::max(roundServed_, roundsDone_) + 1);
  restUntil_ = {};
  wake_.notify_all();
  caughtUp_.wait_for(lock, kCatchUpWait, [&] { return roundsDone_ >= round || stopped_ || queues_.empty(); });
}

std::set<QString> ServerWatcher::Watched() const {
  std::set<QString> keys;
  for (const auto& [key, kept] : queues_) keys.insert(key);
  return keys;
}

QString ServerWatcher::NameOf(const QString& key) {
  const std::lock_guard lock(mutex_);
  const auto kept = queues_.find(key);
  return kept == queues_.end() || kept->second.name.isEmpty() ? key : kept->second.name;
}

// With the lock held.
std::chrono::milliseconds ServerWatcher::Lead() const {
  return std::clamp(lastRoundTook_ + kLeadMargin, std::chrono::milliseconds(kShortestLead),
                    std::chrono::milliseconds(kLongestLead));
}

// With the lock held.
std::optional<Clock::time_point> ServerWatcher::NextRound() const {
  if (queues_.empty()) return std::nullopt;
  std::optional<Clock::time_point> due;
  if (roundsAsked_ > roundsDone_) {
    due = Clock::now();
  } else if (expectedPass_ && lastRoundBegan_ < *expectedPass_ - kLongestLead - kLeadMargin) {
    // One round for each pass, none once it began.
    due = *expectedPass_ - Lead();
  }
  if (due && *due < restUntil_) due = restUntil_;
  return due;
}

void ServerWatcher::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (queues_.empty() && events_.Holds()) {
      lock.unlock();
      Leave();
      lock.lock();
      continue;
    }
    const std::optional<Clock::time_point> due = NextRound();
    if (!due) {
      wake_.wait(lock);
      continue;
    }
    if (Clock::now() < *due) {
      wake_.wait_until(lock, *due);
      continue;
    }
    roundServed_ = roundsAsked_ = std::max(roundsAsked_, roundsDone_ + 1);
    roundBegan_ = Clock::now();
    lock.unlock();
    Round();
    lock.lock();
    roundsDone_ = roundServed_;
    roundServed_ = 0;
    caughtUp_.notify_all();
    wait_.Wake();
  }
  // Even a server that stopped answering may take the end of the subscription; the wait for its
  // answer is bounded, and Close ends it.
  const bool leave = events_.Holds();
  lock.unlock();
  if (leave) Leave();
  lock.lock();
  stopped_ = true;
  caughtUp_.notify_all();
}

// The server forgets a subscription that is not ended when its lease ends.
void ServerWatcher::Leave() {
  try {
    events_.Cancel(connection_, kCancelSeconds);
  } catch (const network::Failure&) {
    // Gone with the server, or left to its lease.
  }
  const std::lock_guard lock(mutex_);
  subscribed_ = false;
}

ServerWatcher::Work ServerWatcher::Due(Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  Work work;
  for (const auto& [key, kept] : queues_)
    if (now - kept.wholeRead >= pacing_.fullReadEvery) {
      work.jobs.insert(key);
      work.printers.insert(key);
    }
  return work;
}

// What the server's events name, among the watched queues; everything where there are none.
void ServerWatcher::Follow(Work& work) {
  std::optional<Changes> changes;
  std::optional<quint64> subscribedAt;  // reads begun before it may have missed events
  bool readAll = false;
  {
    const std::lock_guard lock(mutex_);
    // A printer's own service has no subscriptions to its queues' events; a server whose events
    // failed has its queues read themselves until its event side has rested.
    readAll = polling_ || places_.Kind() == ServerKind::Printers || Clock::now() < eventsRestUntil_;
  }
  if (!readAll) {
    try {
      if (!events_.Subscribed()) {
        const quint64 ticket = Ticket();
        if (events_.Subscribe(connection_)) {
          changes.emplace();
          subscribedAt = ticket;
        } else {
          const std::lock_guard lock(mutex_);
          polling_ = true;  // it refuses subscriptions
        }
      } else {
        changes = events_.Fetch(connection_);
        if (!changes) {
          const std::lock_guard lock(mutex_);
          polling_ = true;  // it stopped following the subscription and refuses a new one
        }
      }
      const std::lock_guard lock(mutex_);
      eventsRest_ = {};
    } catch (const PasswordFailure&) {
      throw;
    } catch (const network::Failure&) {
      // A busy server, or an event side that broke (a reset, a stall): the queues themselves may
      // still be read, and the events are asked for again after a rest.
      const std::lock_guard lock(mutex_);
      eventsRest_ = eventsRest_.count() == 0 ? pacing_.firstBackOff : std::min(eventsRest_ * 2, pacing_.longestBackOff);
      eventsRestUntil_ = Clock::now() + eventsRest_;
    }
  }
  const std::lock_guard lock(mutex_);
  subscribed_ = events_.Subscribed();
  const std::set<QString> watched = Watched();
  if (changes) KeepEndings(*changes);
  if (!changes || changes->everything) {
    work.jobs = work.printers = watched;
    return;
  }
  if (subscribedAt)
    for (const auto& [key, kept] : queues_)
      if (std::min(kept.stateTicket, kept.jobsTicket) < *subscribedAt) {
        work.jobs.insert(key);
        work.printers.insert(key);
      }
  for (const QString& key : changes->jobs)
    if (watched.count(key)) work.jobs.insert(key);
  for (const QString& key : changes->printers)
    if (watched.count(key)) work.printers.insert(key);
}

// With the lock held.
void ServerWatcher::KeepEndings(const Changes& changes) {
  for (const auto& [key, ends] : changes.ended)
    if (const auto kept = queues_.find(key); kept != queues_.end())
      for (const network::JobEnd& end : ends) kept->second.endings.Ended(end);
}

// A job asked after that the server no longer knows, or that has not ended (moved to another
// queue), stays without an ending: nothing is said of it.
void ServerWatcher::AskEndings() {
  for (int asked = 0; asked < kEndingsAskedPerRound; ++asked) {
    QString key, id;
    {
      const std::lock_guard lock(mutex_);
      for (auto& [queue, kept] : queues_)
        if (const auto next = kept.endings.TakeUnsettled()) {
          key = queue;
          id = *next;
          break;
        }
    }
    if (id.isEmpty()) return;
    std::optional<network::JobEnd> end;
    try {
      end = ReadJobEnding(connection_, places_.Find(connection_, NameOf(key)), id.toInt());
    } catch (const PasswordFailure&) {
      // A server that keeps its ended jobs to itself: the queue's reads are no worse for it.
    } catch (const TransportFailure&) {
      throw;
    } catch (const network::Failure&) {
      // The queue is gone: its jobs' endings with it.
    }
    const std::lock_guard lock(mutex_);
    if (const auto kept = queues_.find(key); end && kept != queues_.end()) kept->second.endings.Ended(std::move(*end));
  }
}

void ServerWatcher::Read(const Work& work) {
  const auto reading = [this](const QString& key, auto read) {
    const quint64 ticket = Ticket();
    try {
      read(NameOf(key), ticket);
    } catch (const TransportFailure& failure) {
      // Kept as of this read, so that what an earlier read of this round found (the printer read
      // well, its jobs not) does not hide it.
      KeepFailure(key, failure.Message(), ticket);
      throw;
    } catch (const network::Failure& failure) {
      KeepFailure(key, failure.Message(), ticket);
    }
  };
  for (const QString& key : work.printers)
    reading(key, [&](const QString& name, quint64 ticket) {
      KeepState(name, ReadPrinter(connection_, places_.Find(connection_, name)), ticket);
    });
  const auto now = Clock::now();
  for (const QString& key : work.jobs)
    reading(key, [&](const QString& name, quint64 ticket) {
      KeepJobs(name, ReadQueueJobs(connection_, places_.Find(connection_, name)), ticket);
      const std::lock_guard lock(mutex_);
      if (const auto kept = queues_.find(key); kept != queues_.end() && work.printers.count(key))
        kept->second.wholeRead = now;
    });
}

void ServerWatcher::Fail(const TransportFailure& failure, quint64 ticket) {
  for (const QString& key : [&] {
         const std::lock_guard lock(mutex_);
         return Watched();
       }())
    KeepFailure(key, failure.Message(), ticket);
  const std::lock_guard lock(mutex_);
  // A server that asked for a password is there: the window's next read of it may give one. A
  // round ended because nothing is left to watch says nothing of the server.
  if (!dynamic_cast<const PasswordFailure*>(&failure) && !queues_.empty()) {
    unreachable_ = failure.Message();
    unreachableUntil_ = Clock::now() + pacing_.unreachableFor;
  }
}

void ServerWatcher::Round() {
  const quint64 ticket = Ticket();
  Clock::time_point began;
  {
    const std::lock_guard lock(mutex_);
    began = roundBegan_;
  }
  bool failed = false;
  try {
    Work work = Due(began);
    Follow(work);
    Read(work);
    AskEndings();
  } catch (const TransportFailure& failure) {
    Fail(failure, ticket);
    failed = true;
  }
  const std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  lastRoundBegan_ = began;
  lastRoundTook_ = std::chrono::duration_cast<std::chrono::milliseconds>(now - began);
  if (failed) {
    // No path asks again without a pause, and a longer one after each failure in a row.
    rest_ = rest_.count() == 0 ? pacing_.firstBackOff : std::min(rest_ * 2, pacing_.longestBackOff);
    restUntil_ = now + rest_;
  } else {
    rest_ = {};
    restUntil_ = {};
    unreachable_.reset();
  }
}

}  // namespace ipp
