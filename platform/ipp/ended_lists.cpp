#include "platform/ipp/ended_lists.h"

#include "platform/ipp/ended_reading.h"
#include "platform/ipp/ipp_groups.h"
#include "platform/network/job_status.h"

#include <algorithm>

namespace ipp {

void EndedLists::Open(const QString& printer) {
  const std::lock_guard lock(mutex_);
  lists_.try_emplace(printer.toLower());
}

void EndedLists::Close(const QString& printer) {
  const std::lock_guard lock(mutex_);
  lists_.erase(printer.toLower());
}

std::optional<network::EndedRead> EndedLists::Kept(const QString& printer) {
  const std::lock_guard lock(mutex_);
  const auto list = lists_.find(printer.toLower());
  if (list == lists_.end()) return std::nullopt;
  if (list->second.failure) throw network::Failure(*list->second.failure);
  if (!list->second.read) return std::nullopt;
  return list->second.read;
}

void EndedLists::Read(IppConnection& connection, const std::function<QueuePlace(const QString&)>& place,
                      const std::function<std::vector<network::JobEnd>(const QString&)>& endings) {
  std::vector<QString> keys;
  {
    const std::lock_guard lock(mutex_);
    for (const auto& [key, list] : lists_) keys.push_back(key);
  }
  for (const QString& key : keys) {
    try {
      Keep(key, ReadOne(connection, place(key), key, endings(key)), std::nullopt);
    } catch (const PasswordFailure& failure) {
      // A server that shows its history only with a password: the queue's own reads go on.
      Keep(key, {}, failure.Message());
    } catch (const TransportFailure&) {
      throw;
    } catch (const network::Failure& failure) {
      Keep(key, {}, failure.Message());
    }
  }
}

namespace {

const char* const kCupsEndedAttributes[] = {
    "job-id",       "job-name",      "job-originating-user-name", "job-state",           "job-state-reasons",
    "job-k-octets", "job-preserved", "time-at-completed",         "number-of-documents",
};
const char* const kPrinterEndedAttributes[] = {
    "job-id",
    "job-name",
    "job-originating-user-name",
    "job-state",
    "job-state-reasons",
    "job-k-octets",
    "job-preserved",
    "date-time-at-completed",
    "job-impressions-completed",
};

// One Get-Jobs of the queue's ended jobs. A CUPS server is asked only what it answers without
// loading each job from disk (any other attribute makes CUPS 2.4 load them all and cut the list at
// 500): no pages, and its own time-at-completed. A printer's own service is asked its dates and
// pages too. Throws network::Failure.
std::vector<network::EndedJob> AskEndedJobs(IppConnection& server, const QueuePlace& queue) {
  IppMessage request = server.NewPrinterRequest(IPP_OP_GET_JOBS, queue);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "completed");
  ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "limit", network::PrintNetwork::kMostEndedJobs);
  const auto add = [&](const auto& wanted) {
    ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
  };
  if (queue.own) add(kPrinterEndedAttributes);
  else add(kCupsEndedAttributes);
  IppMessage answer = server.Send(std::move(request), queue.Resource("/"));
  return ReadEndedJobs(answer.get(), server.Address().tree, !queue.own);
}

// One ended job read whole (Get-Job-Attributes, which makes CUPS load it): its pages, and its
// name and owner where the list had none to give; none when it has not ended or the server no
// longer knows it. Throws only TransportFailure.
std::optional<network::EndedJob> AskEndedJob(IppConnection& server, const QueuePlace& queue, int id) {
  IppMessage request = server.NewPrinterRequest(IPP_OP_GET_JOB_ATTRIBUTES, queue);
  ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
  const char* const wanted[] = {"job-id", "job-state", "job-name", "job-originating-user-name",
                                "job-impressions-completed"};
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(wanted)), nullptr, wanted);
  const Answer answer = server.Exchange(std::move(request), queue.Resource("/"));
  if (!answer.Succeeded()) return std::nullopt;
  std::vector<network::EndedJob> jobs = ReadEndedJobs(answer.message.get(), server.Address().tree, !queue.own);
  // An answer about another job says nothing of this one.
  if (jobs.empty() || jobs.front().id != QString::number(id)) return std::nullopt;
  return std::move(jobs.front());
}

bool Incomplete(const network::EndedJob& job) { return job.pages == 0 || !job.description || !job.owner; }

// What the job read whole tells that the list did not.
void Complete(network::EndedJob& job, const network::EndedJob& whole) {
  if (job.pages == 0) job.pages = whole.pages;
  if (!job.description) job.description = whole.description;
  if (!job.owner) job.owner = whole.owner;
}

}  // namespace

std::vector<network::EndedJob> EndedLists::ReadOne(IppConnection& connection, const QueuePlace& queue,
                                                   const QString& key, const std::vector<network::JobEnd>& ends) {
  std::vector<network::EndedJob> jobs = AskEndedJobs(connection, queue);
  std::map<QString, std::optional<network::EndedJob>> known;
  {
    const std::lock_guard lock(mutex_);
    if (const auto list = lists_.find(key); list != lists_.end()) known = list->second.asked;
  }
  int asked = 0;
  for (network::EndedJob& job : jobs) {
    for (const network::JobEnd& end : ends)
      if (end.id == job.id && !end.cancelledBy.isEmpty() && job.status == network::status::kCancelled)
        job.cancelledBy = end.cancelledBy;
    if (!Incomplete(job)) continue;
    auto whole = known.find(job.id);
    if (whole == known.end() && asked < kJobsAskedPerRound) {
      ++asked;
      whole = known.emplace(job.id, AskEndedJob(connection, queue, job.id.toInt())).first;
    }
    if (whole != known.end() && whole->second) Complete(job, *whole->second);
  }
  const std::lock_guard lock(mutex_);
  // Only what was read of the jobs listed is kept: those that left the list are not asked again.
  if (const auto list = lists_.find(key); list != lists_.end()) {
    std::map<QString, std::optional<network::EndedJob>> listed;
    for (const network::EndedJob& job : jobs)
      if (const auto whole = known.find(job.id); whole != known.end()) listed.insert(*whole);
    list->second.asked = std::move(listed);
  }
  return jobs;
}

void EndedLists::Keep(const QString& key, std::vector<network::EndedJob> jobs, std::optional<QString> failure) {
  const std::lock_guard lock(mutex_);
  const auto list = lists_.find(key);
  if (list == lists_.end()) return;  // closed meanwhile
  list->second.failure = std::move(failure);
  if (list->second.failure) return;
  // The same jobs stay the same read, so that the window can tell that nothing changed.
  if (!list->second.read || *list->second.read != jobs)
    list->second.read = std::make_shared<const std::vector<network::EndedJob>>(std::move(jobs));
}

}  // namespace ipp
