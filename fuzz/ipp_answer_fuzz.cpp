// Feeds arbitrary bytes to the reading of a Get-Jobs answer, as libcups reads one from a server,
// but from memory, as a queue's jobs and as its ended jobs. Besides sanitizer findings it stops on
// a broken promise of the jobs read: each has a numeric id, texts no longer than a window shows and
// safe to show, a status word and only the flags that a state gives; ended jobs are at most a
// hundred, newest first, each ended one way, with no negative pages or size.

#include "fuzz/fuzz_check.h"
#include "fuzz/ipp_from_memory.h"
#include "platform/ipp/ended_reading.h"
#include "platform/ipp/job_reading.h"
#include "platform/network/job_status.h"
#include "text/safe_text.h"
#include "text/shown_text.h"

#include <cstdint>

namespace {

const QString kTree = QStringLiteral("host");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const IppFromMemory answer = ReadIpp(data, size);

  const QString ownerPrefix = QStringLiteral("NDS:\\\\") + kTree + QLatin1Char('\\');
  for (const network::Job& job : ipp::ReadJobs(answer.get(), kTree)) {
    bool numeric = false;
    job.id.toInt(&numeric);
    FUZZ_REQUIRE(numeric);
    FUZZ_REQUIRE(job.description.size() <= text::kShownLineLength);
    const network::JobDetails& details = *job.details;
    for (const QString& line : {details.banner, details.holdUntil, details.printerMessage})
      FUZZ_REQUIRE(line.size() <= text::kShownLineLength);
    for (const QString& shown : {job.description, details.banner, details.holdUntil, details.printerMessage, job.owner})
      FUZZ_REQUIRE(text::SafeText(shown) == shown);
    FUZZ_REQUIRE(job.owner.isEmpty() || (job.owner.startsWith(ownerPrefix) &&
                                         job.owner.size() - ownerPrefix.size() <= text::kShownLineLength));
    FUZZ_REQUIRE(!details.status.isEmpty());
    FUZZ_REQUIRE((job.flags & ~(network::kUserHold | network::kEntryOpen)) == 0);
    FUZZ_REQUIRE(((job.flags & network::kUserHold) != 0) == (details.status == QLatin1String("User Hold")));
  }
  for (const bool epochTimes : {true, false}) {
    const std::vector<network::EndedJob> ended = ipp::ReadEndedJobs(answer.get(), kTree, epochTimes);
    FUZZ_REQUIRE(ended.size() <= static_cast<std::size_t>(network::PrintNetwork::kMostEndedJobs));
    for (std::size_t at = 0; at < ended.size(); ++at) {
      const network::EndedJob& job = ended[at];
      bool numeric = false;
      FUZZ_REQUIRE(job.id.toInt(&numeric) > 0 && numeric);
      FUZZ_REQUIRE(job.status == network::status::kCompleted || job.status == network::status::kCancelled ||
                   job.status == network::status::kAborted);
      for (const auto& shown : {job.description, job.owner})
        FUZZ_REQUIRE(!shown || (text::SafeText(*shown) == *shown &&
                                shown->size() <= ownerPrefix.size() + text::kShownLineLength));
      FUZZ_REQUIRE(job.pages >= 0 && job.size >= 0);
      if (at > 0 && job.ended.isValid())
        FUZZ_REQUIRE(ended[at - 1].ended.isValid() && ended[at - 1].ended >= job.ended);
    }
  }
  return 0;
}
