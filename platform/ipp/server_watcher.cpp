#include "platform/ipp/server_watcher.h"

#include "platform/ipp/queue_reading.h"

namespace ipp {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How often a server that answers a fetch of events at once is asked again: a change shows in
// the tree at most this much later than one update period after it happened.
constexpr auto kEventFetchPause = 250ms;
// The same when the program has not read the server's queues for a while (updates stopped).
constexpr auto kIdleFetchPause = 2s;
constexpr auto kIdleAfter = 30s;
// How often an unreachable server is tried again.
constexpr auto kRetryPause = 1s;
// Without subscriptions, the printer's own state is read along with every this many reads.
constexpr int kReadsPerPrinterRead = 5;
// Leaving waits this long for the server's answer to the end of the subscription.
constexpr double kCancelSeconds = 1;
constexpr auto kLeaveWait = 1500ms;
constexpr auto kCatchUpWait = 20s;

QString Key(const QString& printer) { return printer.toLower(); }

}  // namespace

ServerWatcher::ServerWatcher(ServerAddress address, Deadlines deadlines, ServerQueues& places)
    : places_(places), connection_(std::move(address), deadlines, Waiter::Watcher), thread_([this] { Run(); }) {}

ServerWatcher::~ServerWatcher() {
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
    // A round that waits for a silent server is not waited for.
    if (!caughtUp_.wait_for(lock, kLeaveWait, [this] { return stopped_; })) connection_.Interrupt();
  }
  thread_.join();
}

std::optional<QString> ServerWatcher::TakeFailure(std::map<QString, Kept>::iterator kept) {
  if (!kept->second.failure) return std::nullopt;
  const QString why = *kept->second.failure;
  queues_.erase(kept);
  return why;
}

std::optional<network::QueueState> ServerWatcher::State(const QString& printer) {
  std::unique_lock lock(mutex_);
  const auto kept = queues_.find(Key(printer));
  if (kept == queues_.end()) return std::nullopt;
  if (const auto why = TakeFailure(kept)) throw network::Failure(*why);
  lastRead_ = Clock::now();
  return kept->second.state;
}

std::optional<std::vector<network::Job>> ServerWatcher::Jobs(const QString& printer) {
  std::unique_lock lock(mutex_);
  const auto kept = queues_.find(Key(printer));
  if (kept == queues_.end()) return std::nullopt;
  if (const auto why = TakeFailure(kept)) throw network::Failure(*why);
  lastRead_ = Clock::now();
  if (polling_ && kept->second.jobs) {
    kept->second.readSinceLooked = true;
    ++kept->second.readsSincePrinter;
    wanted_ = true;
    wake_.notify_all();
  }
  return kept->second.jobs;
}

quint64 ServerWatcher::Ticket() {
  std::unique_lock lock(mutex_);
  return ++tickets_;
}

void ServerWatcher::Watch(const QString& printer, network::QueueState state, quint64 ticket) {
  std::unique_lock lock(mutex_);
  const auto [kept, added] = queues_.try_emplace(Key(printer));
  Keep(kept->second, std::move(state), ticket);
  // A server not yet followed is subscribed to at once.
  if (added) {
    wanted_ = true;
    wake_.notify_all();
  }
}

void ServerWatcher::KeepState(const QString& printer, network::QueueState state, quint64 ticket) {
  std::unique_lock lock(mutex_);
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

void ServerWatcher::KeepJobs(const QString& printer, std::vector<network::Job> jobs, quint64 ticket) {
  std::unique_lock lock(mutex_);
  const auto kept = queues_.find(Key(printer));
  if (kept == queues_.end()) return;  // no longer watched
  Kept& queue = kept->second;
  if (ticket > queue.jobsTicket) {
    queue.jobs = std::move(jobs);
    queue.jobsTicket = ticket;
  }
  if (ticket > queue.failureTicket) queue.failure.reset();
  unreachable_.reset();
}

void ServerWatcher::KeepFailure(const QString& key, const QString& why, quint64 ticket, bool unreachable) {
  std::unique_lock lock(mutex_);
  const auto kept = queues_.find(key);
  if (kept == queues_.end()) return;
  Kept& queue = kept->second;
  // A read that succeeded after this one began knows better.
  if (ticket < queue.stateTicket || ticket < queue.jobsTicket || ticket < queue.failureTicket) return;
  queue.failure = why;
  queue.unreachable = unreachable;
  queue.failureTicket = ticket;
}

std::optional<QString> ServerWatcher::Unreachable() {
  std::unique_lock lock(mutex_);
  return unreachable_;
}

void ServerWatcher::NoteUnreachable(const QString& why) {
  std::unique_lock lock(mutex_);
  unreachable_ = why;
  wanted_ = true;  // to wait for the next try from now on
  wake_.notify_all();
}

void ServerWatcher::CatchUp() {
  std::unique_lock lock(mutex_);
  const quint64 round = ++roundsAsked_;
  wake_.notify_all();
  caughtUp_.wait_for(lock, kCatchUpWait, [&] { return roundsDone_ >= round || stopped_; });
}

std::set<QString> ServerWatcher::Watched() const {
  std::set<QString> keys;
  for (const auto& [key, kept] : queues_) keys.insert(key);
  return keys;
}

QString ServerWatcher::NameOf(const QString& key) {
  std::unique_lock lock(mutex_);
  const auto kept = queues_.find(key);
  return kept == queues_.end() || kept->second.name.isEmpty() ? key : kept->second.name;
}

// With the lock held.
std::chrono::milliseconds ServerWatcher::Pause() const {
  if (unreachable_) return kRetryPause;
  if (queues_.empty() || polling_) return std::chrono::hours(24);  // until woken
  if (!events_.Subscribed() || events_.HoldsFetches()) return 0ms;
  return Clock::now() - lastRead_ < kIdleAfter ? kEventFetchPause : kIdleFetchPause;
}

void ServerWatcher::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // A round asked for while the last one ran is begun at once.
    wake_.wait_for(lock, Pause(), [&] { return stopping_ || roundsAsked_ > roundsDone_ || wanted_; });
    if (stopping_) break;
    const quint64 serving = roundsAsked_;
    lock.unlock();
    Round();
    lock.lock();
    roundsDone_ = serving;
    caughtUp_.notify_all();
  }
  const bool leave = events_.Subscribed() && !unreachable_;
  lock.unlock();
  try {
    if (leave) events_.Cancel(connection_, kCancelSeconds);
  } catch (const network::Failure&) {
    // The server forgets the subscription when its lease ends.
  }
  lock.lock();
  stopped_ = true;
  caughtUp_.notify_all();
}

ServerWatcher::Work ServerWatcher::TakeWork() {
  std::unique_lock lock(mutex_);
  Work work;
  wanted_ = false;
  for (auto& [key, kept] : queues_) {
    // A queue that failed with its server is read again as soon as the server answers; not one
    // whose jobs were never read, which the program does not show.
    const bool again = kept.failure && kept.unreachable && kept.jobs;
    if (again || (polling_ && kept.readSinceLooked)) work.jobs.insert(key);
    if (again || (polling_ && kept.readsSincePrinter >= kReadsPerPrinterRead)) {
      work.printers.insert(key);
      kept.readsSincePrinter = 0;
    }
    kept.readSinceLooked = false;
  }
  work.probe = queues_.empty() && unreachable_.has_value();
  return work;
}

// What the server's events name, among the watched queues.
void ServerWatcher::Follow(Work& work) {
  std::optional<Changes> changes;
  if (places_.Kind() == ServerKind::Printers) {
    // A printer's own service has no subscriptions to its queues' events.
  } else if (!events_.Subscribed()) {
    if (events_.Subscribe(connection_)) {
      changes.emplace();
      changes->everything = true;  // whatever happened before the subscription
    }
  } else {
    changes = events_.Fetch(connection_);
  }
  std::unique_lock lock(mutex_);
  if (!changes) {
    polling_ = true;
    for (const QString& key : Watched()) work.jobs.insert(key);
    return;
  }
  const std::set<QString> watched = Watched();
  if (changes->everything) {
    work.jobs = work.printers = watched;
    return;
  }
  for (const QString& key : changes->jobs)
    if (watched.count(key)) work.jobs.insert(key);
  for (const QString& key : changes->printers)
    if (watched.count(key)) work.printers.insert(key);
}

void ServerWatcher::Read(const Work& work) {
  const auto reading = [this](const QString& key, auto read) {
    const quint64 ticket = Ticket();
    try {
      read(NameOf(key), ticket);
    } catch (const TransportFailure& failure) {
      // Kept as of this read, so that what an earlier read of this round found (the printer read
      // well, its jobs not) does not hide it.
      KeepFailure(key, failure.Message(), ticket, true);
      throw;
    } catch (const network::Failure& failure) {
      KeepFailure(key, failure.Message(), ticket, false);
    }
  };
  for (const QString& key : work.printers)
    reading(key, [&](const QString& name, quint64 ticket) {
      KeepState(name, ReadPrinter(connection_, places_.Find(connection_, name)), ticket);
    });
  for (const QString& key : work.jobs)
    reading(key, [&](const QString& name, quint64 ticket) {
      KeepJobs(name, ReadQueueJobs(connection_, places_.Find(connection_, name)), ticket);
    });
}

// Any answer at all, even a refusal, shows that the server is there again.
void ServerWatcher::Probe() {
  connection_.Ping();
  std::unique_lock lock(mutex_);
  unreachable_.reset();
}

void ServerWatcher::Round() {
  Work work = TakeWork();
  const quint64 began = Ticket();
  try {
    if (work.probe) return Probe();
    bool polling = false;
    {
      std::unique_lock lock(mutex_);
      if (queues_.empty()) return;
      polling = polling_;
    }
    if (!polling) Follow(work);
    Read(work);
  } catch (const TransportFailure& failure) {
    for (const QString& key : [&] {
           std::unique_lock lock(mutex_);
           return Watched();
         }())
      KeepFailure(key, failure.Message(), began, true);
    // The next try comes after the pause, not at once: a server that refuses every request is
    // not asked again and again.
    std::unique_lock lock(mutex_);
    unreachable_ = failure.Message();
  } catch (const network::Failure&) {
    // The server refused what a subscription needs: it is read on demand instead.
    std::unique_lock lock(mutex_);
    polling_ = true;
  }
}

}  // namespace ipp
