// Feeds arbitrary bytes to the settings reader. Besides crashes and sanitizer findings it stops on
// a broken promise of the format: a queue name never holds "=", a line end or NUL. That what was
// read, once written again, reads back the same is settings_round_trip_fuzz's: writing and reading
// again would cost three times the read itself here.

#include "fuzz/fuzz_check.h"
#include "shell/settings_format.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView bytes(data, static_cast<qsizetype>(size));
  const std::optional<TSettingsContent> content = ReadSettings(bytes);
  if (!content) return 0;
  for (const TSettingsQueue& queue : content->Queues) {
    FUZZ_REQUIRE(!queue.Name.contains(QLatin1Char('=')) && !queue.Name.contains(QLatin1Char('\r')) &&
                 !queue.Name.contains(QLatin1Char('\n')) && !queue.Name.contains(QChar(0)));
  }
  return 0;
}
