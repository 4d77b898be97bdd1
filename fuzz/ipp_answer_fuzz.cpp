// Feeds arbitrary bytes to the reading of a Get-Jobs answer, as libcups reads one from a server,
// but from memory. Besides sanitizer findings it stops on a broken promise of the jobs read: each
// has a numeric id, texts no longer than a window shows, a status word and only the flags that
// a state gives.

#include "fuzz/fuzz_check.h"
#include "platform/ipp/job_reading.h"
#include "text/shown_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

struct Source {
  const std::uint8_t* data;
  std::size_t left;
};

ssize_t ReadFromMemory(void* context, ipp_uchar_t* buffer, size_t bytes) {
  auto* source = static_cast<Source*>(context);
  const std::size_t given = std::min(bytes, source->left);
  std::memcpy(buffer, source->data, given);
  source->data += given;
  source->left -= given;
  return static_cast<ssize_t>(given);
}

const QString kTree = QStringLiteral("host");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Source source{data, size};
  const std::unique_ptr<ipp_t, decltype(&ippDelete)> answer(ippNew(), &ippDelete);
  ipp_state_t state;
  do {
    state = ippReadIO(&source, ReadFromMemory, 1, nullptr, answer.get());
  } while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR && source.left > 0);

  const QString ownerPrefix = QStringLiteral("NDS:\\\\") + kTree + QLatin1Char('\\');
  for (const network::Job& job : ipp::ReadJobs(answer.get(), kTree)) {
    bool numeric = false;
    job.id.toInt(&numeric);
    FUZZ_REQUIRE(numeric);
    FUZZ_REQUIRE(job.description.size() <= text::kShownLineLength);
    FUZZ_REQUIRE(job.banner.size() <= text::kShownLineLength);
    FUZZ_REQUIRE(job.owner.isEmpty() || (job.owner.startsWith(ownerPrefix) &&
                                         job.owner.size() - ownerPrefix.size() <= text::kShownLineLength));
    FUZZ_REQUIRE(!job.status.isEmpty());
    FUZZ_REQUIRE((job.flags & ~(network::kUserHold | network::kEntryOpen)) == 0);
    FUZZ_REQUIRE(((job.flags & network::kUserHold) != 0) == (job.status == QLatin1String("User Hold")));
  }
  return 0;
}
