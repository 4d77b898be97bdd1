/*
 * Holds one entry per watched queue and merges into it the results of reads that may finish out of
 * order. Watch creates the entry; KeepState, KeepJobs, KeepFailure and the endings methods change
 * only an entry that exists, so a result arriving after Forget or TakeFailure is dropped. State
 * and jobs carry separate tickets, so one can be newer than the other. Endings gather from events
 * and from comparing successive job lists, and State hands them out.
 */
#include "platform/ipp/kept_queues.h"

#include <algorithm>

namespace ipp {
namespace {

QString Key(const QString& printer) { return printer.toLower(); }

}  // namespace

KeptQueues::Kept* KeptQueues::Find(const QString& printer) {
  const auto kept = queues_.find(Key(printer));
  return kept == queues_.end() ? nullptr : &kept->second;
}

const KeptQueues::Kept* KeptQueues::Find(const QString& printer) const {
  const auto kept = queues_.find(Key(printer));
  return kept == queues_.end() ? nullptr : &kept->second;
}

std::set<QString> KeptQueues::Watched() const {
  std::set<QString> keys;
  for (const auto& [key, kept] : queues_) keys.insert(key);
  return keys;
}

QString KeptQueues::NameOf(const QString& printer) const {
  const Kept* kept = Find(printer);
  return !kept || kept->name.isEmpty() ? printer : kept->name;
}

bool KeptQueues::Watch(const QString& printer, network::QueueState state, quint64 ticket, Clock::time_point now) {
  const bool added = queues_.try_emplace(Key(printer)).second;
  // The entry must exist by now, as KeepState ignores an unwatched printer. A new entry's tickets
  // are 0, below the first ticket given out, 1.
  KeepState(printer, std::move(state), ticket);
  Find(printer)->wholeRead = now;
  return added;
}

void KeptQueues::Forget(const QString& printer) { queues_.erase(Key(printer)); }

std::optional<QString> KeptQueues::TakeFailure(const QString& printer) {
  const auto kept = queues_.find(Key(printer));
  if (kept == queues_.end() || !kept->second.failure) return std::nullopt;
  // Copied first, since the erase destroys the entry that holds the text.
  const QString why = *kept->second.failure;
  queues_.erase(kept);
  return why;
}

std::optional<network::QueueState> KeptQueues::State(const QString& printer) const {
  const Kept* kept = Find(printer);
  if (!kept || !kept->state) return std::nullopt;
  network::QueueState state = *kept->state;
  // Filled in on the copy at each call, so endings learned since the last state read show too.
  state.endedJobs = kept->endings.Kept();
  return state;
}

std::optional<network::JobsRead> KeptQueues::Jobs(const QString& printer) const {
  const Kept* kept = Find(printer);
  if (!kept || !kept->jobs) return std::nullopt;
  return kept->jobs;
}

void KeptQueues::KeepState(const QString& printer, network::QueueState state, quint64 ticket) {
  Kept* kept = Find(printer);
  if (!kept) return;
  if (ticket > kept->stateTicket) {
    if (!state.name.isEmpty()) kept->name = state.name;
    kept->state = std::move(state);
    kept->stateTicket = ticket;
  }
  // With a failure of ticket 6 kept, a state of ticket 5 arriving late leaves it standing, and one
  // of ticket 7 clears it.
  if (ticket > kept->failureTicket) kept->failure.reset();
}

network::JobsRead KeptQueues::KeepJobs(const QString& printer, std::vector<network::Job> jobs, quint64 ticket) {
  Kept* kept = Find(printer);
  if (!kept) return std::make_shared<const std::vector<network::Job>>(std::move(jobs));
  if (ticket > kept->jobsTicket) {
    if (!kept->jobs || *kept->jobs != jobs) {
      // Compares the old list with the new one, so it must run before both are replaced; a first
      // read has nothing to compare with.
      if (kept->jobs) kept->endings.Read(*kept->jobs, jobs, user_);
      // A read grows its jobs one by one: what is kept holds no room beyond them.
      jobs.shrink_to_fit();
      kept->jobs = std::make_shared<const std::vector<network::Job>>(std::move(jobs));
    }
    // Moves on even when the jobs are unchanged, so that an older read still cannot replace them
    // and ReadBefore counts the queue as read.
    kept->jobsTicket = ticket;
  }
  if (ticket > kept->failureTicket) kept->failure.reset();
  return kept->jobs;
}

void KeptQueues::KeepFailure(const QString& printer, const QString& why, quint64 ticket) {
  Kept* kept = Find(printer);
  // A read that succeeded after this one began knows better.
  if (!kept || ticket < kept->stateTicket || ticket < kept->jobsTicket || ticket < kept->failureTicket) return;
  kept->failure = why;
  kept->failureTicket = ticket;
}

std::set<QString> KeptQueues::DueWhole(Clock::time_point now, std::chrono::milliseconds every) const {
  std::set<QString> due;
  for (const auto& [key, kept] : queues_)
    if (now - kept.wholeRead >= every) due.insert(key);
  return due;
}

void KeptQueues::ReadWhole(const QString& printer, Clock::time_point at) {
  if (Kept* kept = Find(printer)) kept->wholeRead = at;
}

// The older of the two tickets decides: with state 8 and jobs 5, a queue counts as read before
// ticket 7.
std::set<QString> KeptQueues::ReadBefore(quint64 ticket) const {
  std::set<QString> before;
  for (const auto& [key, kept] : queues_)
    if (std::min(kept.stateTicket, kept.jobsTicket) < ticket) before.insert(key);
  return before;
}

void KeptQueues::KeepEndings(const Changes& changes) {
  for (const auto& [printer, ends] : changes.ended)
    if (Kept* kept = Find(printer))
      for (const network::JobEnd& end : ends) kept->endings.Ended(end);
}

void KeptQueues::Ended(const QString& printer, network::JobEnd end) {
  if (Kept* kept = Find(printer)) kept->endings.Ended(std::move(end));
}

std::optional<std::pair<QString, QString>> KeptQueues::TakeUnsettled() {
  for (auto& [key, kept] : queues_)
    if (const auto next = kept.endings.TakeUnsettled()) return std::make_pair(key, *next);
  return std::nullopt;
}

}  // namespace ipp
