#include "platform/ipp/server_watcher.h"

#include "platform/ipp/queue_reading.h"

#include <algorithm>

namespace ipp {
namespace {

using namespace std::chrono_literals;

// Leaving waits this long for the server's answer to the end of the subscription, then gives up.
constexpr double kCancelSeconds = 0.4;
constexpr auto kLeaveWait = 600ms;
constexpr auto kCatchUpWait = 20s;
// What was read for an add is shown by it only this soon after: an add held up longer (behind a
// box) asks the server itself.
constexpr auto kAheadFor = 10s;

}  // namespace

ServerWatcher::ServerWatcher(ServerAddress address, Deadlines deadlines, Pacing pacing, ServerQueues& places,
                             std::shared_ptr<ReadCredentials> credentials, WindowWait& wait, StrandPool& pool)
    : pacing_(pacing),
      kept_(QString::fromUtf8(cupsUser())),
      rounds_(pacing),
      eventsRest_(pacing),
      leaveRest_(pacing),
      places_(places),
      wait_(wait),
      connection_(std::move(address), deadlines, Waiter::Watcher, std::move(credentials)),
      strand_(pool) {}

ServerWatcher::~ServerWatcher() {
  Stop();
  {
    std::unique_lock lock(mutex_);
    // A round that waits for a silent server is not waited for.
    const Clock::time_point until = leaveBy_.value_or(Clock::now() + kLeaveWait);
    if (!caughtUp_.wait_until(lock, until, [this] { return stopped_; })) connection_.Interrupt();
  }
  // A step not begun by then (the pool busy with other servers) is not taken any more.
  strand_.Close();
}

void ServerWatcher::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    Arrange();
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

void ServerWatcher::Dropped() {
  Arrange();  // a server with nothing left to watch is left
  // What is asked for no queue at all is not waited for.
  if (kept_.Empty()) connection_.EndWait();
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
  if (reading == network::Reading::Kept) {
    if (auto kept = KeptState(printer)) return std::move(*kept);
    if (auto ahead = TakeAheadState(printer)) {
      Watch(printer, ahead->first, ahead->second);
      return std::move(ahead->first);
    }
  }
  auto [state, ticket] = Asked(reading, ask);
  Watch(printer, state, ticket);
  return state;
}

network::JobsRead ServerWatcher::Jobs(const QString& printer, network::Reading reading,
                                      const std::function<std::vector<network::Job>()>& ask) {
  if (reading == network::Reading::Kept) {
    if (auto kept = KeptJobs(printer)) return std::move(*kept);
    if (auto ahead = TakeAheadJobs(printer)) return KeepJobs(printer, std::move(ahead->first), ahead->second);
  }
  auto [jobs, ticket] = Asked(reading, ask);
  return KeepJobs(printer, std::move(jobs), ticket);
}

void ServerWatcher::ReadAhead(std::vector<QString> printers, std::function<void()> done) {
  strand_.Post([this, printers = std::move(printers), done = std::move(done)] {
    ReadAheadNow(printers);
    done();
  });
}

void ServerWatcher::ReadAheadNow(const std::vector<QString>& printers) {
  std::vector<QString> unread;
  {
    const std::lock_guard lock(mutex_);
    for (const QString& printer : printers)
      if (!kept_.State(printer)) unread.push_back(printer);
  }
  if (unread.empty()) return;
  std::vector<QString> rest = unread;
  try {
    if (!places_.Kind()) places_.Names(connection_);
    SubscribeAhead();
    rest = ReadAheadWhole(unread);
  } catch (const PasswordFailure&) {
    return;  // the first add asks for the password, and reads with it
  } catch (const UntrustedFailure&) {
    return;  // the first add puts the certificate to the user
  } catch (const TransportFailure& failure) {
    NoteUnreachable(failure.Message());
    Ahead failed;
    failed.failure = std::current_exception();
    failed.at = Clock::now();
    const std::lock_guard lock(mutex_);
    ahead_[unread.front().toLower()] = std::move(failed);
    return;
  } catch (const network::Failure&) {
    // The reads tell what is wrong with each queue.
  }
  for (const QString& printer : rest)
    if (!ReadOneAhead(printer)) return;
}

void ServerWatcher::SubscribeAhead() {
  {
    const std::lock_guard lock(mutex_);
    if (polling_ || eventsRest_.Resting(Clock::now())) return;
  }
  if (events_.Subscribed() || places_.Kind() != ServerKind::Cups) return;
  AskEvents([this] { Subscribe(); });
}

template <typename Ask>
void ServerWatcher::AskEvents(const Ask& ask) {
  try {
    ask();
    const std::lock_guard lock(mutex_);
    eventsRest_.Succeeded();
  } catch (const PasswordFailure&) {
    throw;
  } catch (const UntrustedFailure&) {
    throw;
  } catch (const network::Failure&) {
    // A busy server, or an event side that broke (a reset, a stall): the queues themselves may
    // still be read, and the events are asked for again after a rest.
    const std::lock_guard lock(mutex_);
    eventsRest_.Failed(Clock::now());
  }
}

bool ServerWatcher::Subscribe() {
  const bool made = events_.Subscribe(connection_);
  if (made) connection_.TakeBroken();  // the new subscription follows the server as it is now
  const std::lock_guard lock(mutex_);
  if (!made) polling_ = true;  // it refuses subscriptions
  subscribed_ = events_.Subscribed();
  return made;
}

std::vector<QString> ServerWatcher::ReadAheadWhole(const std::vector<QString>& printers) {
  if (!readWhole_ || places_.Kind() != ServerKind::Cups || printers.size() < 2) return printers;
  std::set<QString> keys;
  for (const QString& printer : printers) keys.insert(printer.toLower());
  const quint64 ticket = Ticket();
  const Clock::time_point at = Clock::now();
  ServerRead read;
  try {
    read = ReadServer(connection_, keys);
  } catch (const TransportFailure&) {
    throw;
  } catch (const network::Failure&) {
    return printers;  // each read tells
  }
  // A refusal here may be for want of a password that the adds ask for: the rounds decide whether
  // the server is read whole.
  if (read.outcome != ServerRead::Outcome::Read) return printers;
  std::vector<QString> rest;
  const std::lock_guard lock(mutex_);
  for (const QString& printer : printers) {
    QueueShare& share = read.shares[printer.toLower()];
    // A queue the server does not list is left to its own read, which tells why it is gone.
    if (!share.state) {
      rest.push_back(printer);
      continue;
    }
    Ahead& ahead = ahead_[printer.toLower()];
    ahead = {};
    ahead.state = std::move(share.state);
    ahead.jobs = std::move(share.jobs);
    ahead.ticket = ticket;
    ahead.at = at;
  }
  return rest;
}

bool ServerWatcher::ReadOneAhead(const QString& printer) {
  Ahead ahead;
  ahead.ticket = Ticket();
  ahead.at = Clock::now();
  bool unreachable = false;
  try {
    const QueuePlace place = places_.Find(connection_, printer);
    ahead.state = ReadPrinter(connection_, place);
    ahead.jobs = ReadQueueJobs(connection_, place);
  } catch (const PasswordFailure&) {
    return true;  // its add asks for the password
  } catch (const UntrustedFailure&) {
    return true;  // its add puts the certificate to the user
  } catch (const TransportFailure& failure) {
    ahead.failure = std::current_exception();
    NoteUnreachable(failure.Message());
    unreachable = true;
  } catch (const network::Failure&) {
    ahead.failure = std::current_exception();
  }
  const std::lock_guard lock(mutex_);
  ahead_[printer.toLower()] = std::move(ahead);
  return !unreachable;
}

ServerWatcher::Ahead* ServerWatcher::FindAhead(const QString& printer) {
  const auto found = ahead_.find(printer.toLower());
  if (found == ahead_.end()) return nullptr;
  if (Clock::now() - found->second.at <= kAheadFor) return &found->second;
  ahead_.erase(found);
  return nullptr;
}

std::optional<std::pair<network::QueueState, quint64>> ServerWatcher::TakeAheadState(const QString& printer) {
  const std::lock_guard lock(mutex_);
  Ahead* ahead = FindAhead(printer);
  if (!ahead || (!ahead->state && !ahead->failure)) return std::nullopt;
  if (!ahead->state) {
    const std::exception_ptr failure = ahead->failure;
    ahead_.erase(printer.toLower());
    std::rethrow_exception(failure);
  }
  return std::make_pair(*std::exchange(ahead->state, std::nullopt), ahead->ticket);
}

std::optional<std::pair<std::vector<network::Job>, quint64>> ServerWatcher::TakeAheadJobs(const QString& printer) {
  const std::lock_guard lock(mutex_);
  Ahead* ahead = FindAhead(printer);
  if (!ahead || (!ahead->jobs && !ahead->failure)) return std::nullopt;
  Ahead taken = std::move(*ahead);
  ahead_.erase(printer.toLower());
  if (!taken.jobs) std::rethrow_exception(taken.failure);
  return std::make_pair(std::move(*taken.jobs), taken.ticket);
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
  if (const auto why = kept_.TakeFailure(printer)) {
    Dropped();
    throw network::Failure(*why);
  }
  return kept_.State(printer);
}

std::optional<network::JobsRead> ServerWatcher::KeptJobs(const QString& printer) {
  const std::lock_guard lock(mutex_);
  if (const auto why = kept_.TakeFailure(printer)) {
    Dropped();
    throw network::Failure(*why);
  }
  return kept_.Jobs(printer);
}

quint64 ServerWatcher::Ticket() {
  const std::lock_guard lock(mutex_);
  return kept_.Ticket();
}

void ServerWatcher::Watch(const QString& printer, network::QueueState state, quint64 ticket) {
  const std::lock_guard lock(mutex_);
  const bool added = kept_.Watch(printer, std::move(state), ticket, Clock::now());
  unreachable_.reset();
  // The server's events are followed from now on, before the program's next reads of it.
  if (added && !subscribed_ && !polling_ && places_.Kind() != ServerKind::Printers) {
    rounds_.Ask();
    Arrange();
  }
}

void ServerWatcher::KeepState(const QString& printer, network::QueueState state, quint64 ticket) {
  const std::lock_guard lock(mutex_);
  kept_.KeepState(printer, std::move(state), ticket);
  unreachable_.reset();
}

network::JobsRead ServerWatcher::KeepJobs(const QString& printer, std::vector<network::Job> jobs, quint64 ticket) {
  const std::lock_guard lock(mutex_);
  unreachable_.reset();
  return kept_.KeepJobs(printer, std::move(jobs), ticket);
}

void ServerWatcher::KeepFailure(const QString& key, const QString& why, quint64 ticket) {
  const std::lock_guard lock(mutex_);
  kept_.KeepFailure(key, why, ticket);
}

void ServerWatcher::Forget(const QString& printer) {
  const std::lock_guard lock(mutex_);
  kept_.Forget(printer);
  ahead_.erase(printer.toLower());
  ended_.Close(printer);
  Dropped();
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
  rounds_.ExpectPass(at);
  // What no add took in time is not kept for one.
  std::erase_if(ahead_, [now = Clock::now()](const auto& ahead) { return now - ahead.second.at > kAheadFor; });
  // The first reads after a pass are the user's own adds: each asks the server again.
  unreachable_.reset();
  Arrange();
}

std::optional<quint64> ServerWatcher::RoundSince(Clock::time_point since) {
  const std::lock_guard lock(mutex_);
  if (kept_.Empty() || stopping_ || connection_.Trust().Refused()) return std::nullopt;
  const std::optional<quint64> round = rounds_.Since(since, Clock::now());
  if (round) Arrange();
  return round;
}

bool ServerWatcher::RoundDone(quint64 round) {
  const std::lock_guard lock(mutex_);
  return stopping_ || kept_.Empty() || rounds_.Done(round, Clock::now());
}

void ServerWatcher::CatchUp() {
  std::unique_lock lock(mutex_);
  const quint64 round = rounds_.AskWithoutRest();
  Arrange();
  caughtUp_.wait_for(lock, kCatchUpWait, [&] { return rounds_.LatestDone() >= round || stopped_ || kept_.Empty(); });
}

QString ServerWatcher::NameOf(const QString& key) {
  const std::lock_guard lock(mutex_);
  return kept_.NameOf(key);
}

void ServerWatcher::Arrange() {
  if (stopped_) return;
  const Clock::time_point now = Clock::now();
  std::optional<Clock::time_point> at;
  if (stopping_) {
    at = now;
  } else if (kept_.Empty()) {
    // A server that did not answer the end of its subscription is asked again after a rest.
    if (holds_) at = std::max(now, leaveRest_.Until());
  } else {
    at = rounds_.Next(now);
  }
  if (!at) {
    strand_.Disarm();
  } else if (*at > now) {
    strand_.PostAt(*at, [this] { Step(); });
  } else if (!stepPosted_) {
    strand_.Disarm();
    stepPosted_ = true;
    strand_.Post([this] { Step(); });
  }
}

void ServerWatcher::Step() {
  std::unique_lock lock(mutex_);
  stepPosted_ = false;
  if (stopped_) return;
  if (stopping_) {
    // Even a server that stopped answering may take the end of the subscription; the wait for its
    // answer is bounded, and Close ends it.
    lock.unlock();
    if (events_.Holds()) Leave();
    lock.lock();
    stopped_ = true;
    caughtUp_.notify_all();
    return;
  }
  const Clock::time_point now = Clock::now();
  if (kept_.Empty()) {
    const bool resting = leaveRest_.Resting(now);
    lock.unlock();
    const bool leaving = !resting && events_.Holds();
    const bool left = leaving && Leave();
    lock.lock();
    if (left) leaveRest_.Succeeded();
    else if (leaving) leaveRest_.Failed(Clock::now());
  } else if (const std::optional<Clock::time_point> due = rounds_.Next(now); due && now >= *due) {
    rounds_.Begin(now);
    lock.unlock();
    Round();
    lock.lock();
    caughtUp_.notify_all();
    wait_.Wake();
  }
  lock.unlock();
  const bool holds = events_.Holds();
  lock.lock();
  holds_ = holds;
  Arrange();
}

// The server forgets a subscription that is not ended when its lease ends. False when the server
// did not answer.
bool ServerWatcher::Leave() {
  bool answered = true;
  try {
    events_.Cancel(connection_, kCancelSeconds);
  } catch (const PasswordFailure&) {
    // Refused, and so answered.
  } catch (const HttpRefusal&) {
  } catch (const TransportFailure&) {
    answered = false;  // tried again after a rest, until its lease ends
  } catch (const network::Failure&) {
    // Gone with the server.
  }
  const std::lock_guard lock(mutex_);
  subscribed_ = false;
  return answered;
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
    readAll = polling_ || places_.Kind() == ServerKind::Printers || eventsRest_.Resting(Clock::now());
  }
  if (!readAll) {
    AskEvents([&] {
      if (!events_.Subscribed()) {
        const quint64 ticket = Ticket();
        if (Subscribe()) {
          changes.emplace();
          subscribedAt = ticket;
        }
      } else {
        changes = events_.Fetch(connection_);
        // A server that refused or reset a connection since the last look may have restarted.
        if (changes && connection_.TakeBroken()) changes = events_.Restarted(connection_);
        if (!changes) {
          const std::lock_guard lock(mutex_);
          polling_ = true;  // it stopped following the subscription and refuses a new one
        }
      }
    });
  }
  const std::lock_guard lock(mutex_);
  subscribed_ = events_.Subscribed();
  const std::set<QString> watched = kept_.Watched();
  if (changes) kept_.KeepEndings(*changes);
  if (!changes || changes->everything) {
    work.jobs = work.printers = watched;
    return;
  }
  if (subscribedAt)
    for (const QString& key : kept_.ReadBefore(*subscribedAt)) {
      work.jobs.insert(key);
      work.printers.insert(key);
    }
  for (const QString& key : changes->jobs)
    if (watched.count(key)) work.jobs.insert(key);
  for (const QString& key : changes->printers)
    if (watched.count(key)) work.printers.insert(key);
}

// A job asked after that the server no longer knows, or that has not ended (moved to another
// queue), stays without an ending: nothing is said of it.
void ServerWatcher::AskEndings() {
  for (int asked = 0; asked < kEndingsAskedPerRound; ++asked) {
    const auto next = [this] {
      const std::lock_guard lock(mutex_);
      return kept_.TakeUnsettled();
    }();
    if (!next) return;
    const auto& [key, id] = *next;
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
    if (end) kept_.Ended(key, std::move(*end));
  }
}

bool ServerWatcher::ReadsWhole(const std::set<QString>& watched) const {
  return readWhole_ && places_.Kind() == ServerKind::Cups && watched.size() >= 2;
}

// Two requests read every queue of a CUPS server, however many: a round that reads them all reads
// them so. A queue the server does not list is left to its own read, which tells why it is gone.
// One queue alone costs two requests either way, and its own read carries only its jobs.
void ServerWatcher::ReadWhole(Work& work) {
  const std::set<QString> watched = [this] {
    const std::lock_guard lock(mutex_);
    return kept_.Watched();
  }();
  if (!ReadsWhole(watched) || work.jobs != watched || work.printers != watched) return;
  const quint64 ticket = Ticket();
  ServerRead read = ReadServer(connection_, watched);
  if (read.outcome != ServerRead::Outcome::Read) {
    readWhole_ = read.outcome == ServerRead::Outcome::Busy;
    return;
  }
  const auto now = Clock::now();
  for (auto& [key, share] : read.shares) {
    if (!share.state) continue;
    KeepState(key, std::move(*share.state), ticket);
    KeepJobs(key, std::move(share.jobs), ticket);
    work.printers.erase(key);
    work.jobs.erase(key);
    const std::lock_guard lock(mutex_);
    kept_.ReadWhole(key, now);
  }
}

void ServerWatcher::Read(const Work& work) {
  const auto reading = [this](const QString& key, auto read) {
    const quint64 ticket = Ticket();
    try {
      read(NameOf(key), ticket);
    } catch (const UntrustedFailure&) {
      throw;  // the server's, not the queue's: the user is asked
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
      if (work.printers.count(key)) kept_.ReadWhole(key, now);
    });
}

void ServerWatcher::Fail(const TransportFailure& failure, quint64 ticket) {
  for (const QString& key : [&] {
         const std::lock_guard lock(mutex_);
         return kept_.Watched();
       }())
    KeepFailure(key, failure.Message(), ticket);
  const std::lock_guard lock(mutex_);
  // A server that asked for a password is there: the window's next read of it may give one. A
  // round ended because nothing is left to watch says nothing of the server.
  if (!dynamic_cast<const PasswordFailure*>(&failure) && !kept_.Empty()) {
    unreachable_ = failure.Message();
    unreachableUntil_ = Clock::now() + pacing_.unreachableFor;
  }
}

void ServerWatcher::Round() {
  const quint64 ticket = Ticket();
  Work work;
  {
    const std::lock_guard lock(mutex_);
    work.jobs = work.printers = kept_.DueWhole(rounds_.Began(), pacing_.fullReadEvery);
    // Where two requests read every queue, a queue due to be read whole has them all read so: their
    // reads fall due together from then on, not two requests for each queue at its own time.
    if (!work.jobs.empty())
      if (std::set<QString> watched = kept_.Watched(); ReadsWhole(watched)) work.jobs = work.printers = watched;
  }
  bool failed = false;
  try {
    // A server whose certificate is refused is asked nothing until the user has trusted it.
    if (!connection_.Trust().Refused()) {
      Follow(work);
      ReadWhole(work);
      Read(work);
      AskEndings();
      ended_.Read(
          connection_, [this](const QString& key) { return places_.Find(connection_, NameOf(key)); },
          [this](const QString& key) {
            const std::lock_guard lock(mutex_);
            const std::optional<network::QueueState> state = kept_.State(key);
            return state ? state->endedJobs : std::vector<network::JobEnd>();
          });
    }
  } catch (const UntrustedFailure&) {
    // The window asks the user at its next pass; what is kept stays until then.
  } catch (const TransportFailure& failure) {
    Fail(failure, ticket);
    failed = true;
  }
  const std::lock_guard lock(mutex_);
  rounds_.End(Clock::now(), failed);
  if (!failed) unreachable_.reset();
}

}  // namespace ipp
