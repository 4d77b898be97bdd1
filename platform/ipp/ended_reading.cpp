/*
 * Turns the job groups of an IPP answer into a list of ended jobs. One reader gathers a group's
 * attributes in whatever order they come, and is finished and emptied when the group ends. Jobs
 * that have not ended drop out at that point; the rest are sorted by their end and cut to the
 * bound. The reader and the list are locals of the call, so one answer leaves nothing behind for
 * the next.
 */
#include "platform/ipp/ended_reading.h"

#include "platform/ipp/ipp_groups.h"
#include "platform/ipp/job_reading.h"
#include "platform/network/job_status.h"

#include <algorithm>

namespace ipp {
namespace {

// Empty for every state but these three, including the 0 that stands for a job-state not sent or
// not an integer; Finish drops a job by that emptiness.
QString EndStatus(int state) {
  switch (state) {
    case IPP_JSTATE_CANCELED: return network::status::kCancelled;
    case IPP_JSTATE_ABORTED: return network::status::kAborted;
    case IPP_JSTATE_COMPLETED: return network::status::kCompleted;
    default: return {};
  }
}

struct EndedReader {
  network::EndedJob job;
  int id = 0;
  int state = 0;
  std::optional<QDateTime> dated, counted;

  void Read(ipp_attribute_t* attribute, const QString& tree, bool epochTimes) {
    const QLatin1String is(ippGetName(attribute));
    if (is == QLatin1String("job-id")) {
      id = IntegerOf(attribute).value_or(0);
    } else if (is == QLatin1String("job-originating-user-name")) {
      if (!Withheld(attribute)) job.owner = "NDS:\\\\" + tree + "\\" + ShownText(attribute);
    } else if (is == QLatin1String("job-name")) {
      if (!Withheld(attribute)) job.description = ShownText(attribute);
    } else if (is == QLatin1String("job-state")) {
      state = IntegerOf(attribute).value_or(0);
    } else if (is == QLatin1String("job-state-reasons")) {
      job.stateReasons = ShownReasons(attribute);
    } else if (is == QLatin1String("job-k-octets")) {
      // Widened to 64 bits before the multiplication: 3,000,000 K-octets make 3,072,000,000 bytes,
      // more than an int holds. A negative size counts as 0.
      job.size = qint64{std::max(0, IntegerOf(attribute).value_or(0))} * 1024;
    } else if (is == QLatin1String("job-preserved")) {
      job.preserved = ippGetValueTag(attribute) == IPP_TAG_BOOLEAN && ippGetBoolean(attribute, 0);
    } else if (is == QLatin1String("job-impressions-completed")) {
      job.pages = std::max(0, IntegerOf(attribute).value_or(0));
    } else if (is == QLatin1String("date-time-at-completed")) {
      if (ippGetValueTag(attribute) == IPP_TAG_DATE)
        dated = QDateTime::fromSecsSinceEpoch(ippDateToTime(ippGetDate(attribute, 0)));
    } else if (is == QLatin1String("time-at-completed")) {
      // A job that has not ended has no such time: the server sends no-value or 0.
      if (const auto seconds = IntegerOf(attribute); seconds && *seconds > 0 && epochTimes)
        counted = QDateTime::fromSecsSinceEpoch(*seconds);
    }
  }

  std::optional<network::EndedJob> Finish() {
    job.status = EndStatus(state);
    if (job.status.isEmpty()) return std::nullopt;
    job.id = QString::number(id);
    // The printer's own date wins over the counted seconds, whichever came first in the group;
    // with neither, the end stays invalid and sorts last.
    job.ended = dated ? *dated : counted.value_or(QDateTime());
    return std::move(job);
  }
};

}  // namespace

std::vector<network::EndedJob> ReadEndedJobs(ipp_t* answer, const QString& tree, bool epochTimes) {
  std::vector<network::EndedJob> jobs;
  JobIds ids;
  EndedReader reading;
  ForEachGroup(
      answer, IPP_TAG_JOB, [&](ipp_attribute_t* attribute) { reading.Read(attribute, tree, epochTimes); },
      [&] {
        const int id = reading.id;
        if (auto job = reading.Finish(); job && ids.Take(id)) jobs.push_back(std::move(*job));
        // Finish has moved the job out, and a field left standing would pass to the next job
        // whenever its group lacks that attribute.
        reading = {};
      });
  // Newest first: a job without a known end counts as older than every dated one.
  std::stable_sort(jobs.begin(), jobs.end(), [](const network::EndedJob& a, const network::EndedJob& b) {
    if (a.ended != b.ended) return a.ended.isValid() && (!b.ended.isValid() || a.ended > b.ended);
    // Compared as numbers, since as text "9" would come before "10".
    return a.id.toInt() > b.id.toInt();
  });
  // Cut only after the sort, so that the oldest jobs are the ones to go.
  if (jobs.size() > static_cast<std::size_t>(network::PrintNetwork::kMostEndedJobs))
    jobs.resize(network::PrintNetwork::kMostEndedJobs);
  return jobs;
}

}  // namespace ipp
