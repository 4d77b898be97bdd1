// Feeds arbitrary bytes to the reading of a Get-Notifications answer, as libcups reads one from a
// server, but from memory, from a cursor taken from the input's first bytes. Besides sanitizer
// findings it stops on a broken promise of the reader: the cursor never goes back unless the
// subscription is lost, and then starts again at 1; lost events mean everything is read again;
// the printers named are lower case, without a slash.

#include "fuzz/fuzz_check.h"
#include "fuzz/ipp_from_memory.h"
#include "platform/ipp/event_reading.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool Named(const std::set<QString>& printers) {
  return std::all_of(printers.begin(), printers.end(), [](const QString& printer) {
    return !printer.isEmpty() && printer == printer.toLower() && !printer.contains(QLatin1Char('/'));
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first four bytes: the number expected next, within what a server's numbers reach.
  std::uint32_t start = 1;
  if (size >= 4) {
    std::memcpy(&start, data, 4);
    data += 4;
    size -= 4;
  }
  const ipp::EventCursor before{1 + qint64{start % 0x80000000u}};
  const IppFromMemory answer = ReadIpp(data, size);

  ipp::EventCursor cursor = before;
  const ipp::EventsRead read = ipp::ReadEvents(answer.get(), cursor);
  if (read.lost) {
    FUZZ_REQUIRE(read.changes.everything);
    FUZZ_REQUIRE(cursor.next == 1);
  } else {
    FUZZ_REQUIRE(cursor.next >= before.next);
    FUZZ_REQUIRE(cursor.next <= qint64{INT32_MAX} + 1);
  }
  FUZZ_REQUIRE(Named(read.changes.jobs));
  FUZZ_REQUIRE(Named(read.changes.printers));

  // What was read once, read again from where the cursor now stands, is old: lost unless the
  // answer held no event at all.
  if (!read.lost && cursor.next != before.next) {
    ipp::EventCursor again = cursor;
    FUZZ_REQUIRE(ipp::ReadEvents(answer.get(), again).lost);
  }
  return 0;
}
