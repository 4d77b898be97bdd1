// Feeds arbitrary bytes to the settings reader, writes what it read as a settings file and reads
// that again. Besides crashes and sanitizer findings it stops on a broken promise of the format:
// what was read, once written again, reads back the same.

#include "fuzz/fuzz_check.h"
#include "shell/settings_format.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView bytes(data, static_cast<qsizetype>(size));
  const std::optional<TSettingsContent> content = ReadSettings(bytes);
  if (!content) return 0;
  QStringList lines{SettingsHeaderLine(content->Period.value_or(2))};
  for (const TSettingsQueue& queue : content->Queues) lines << SettingsQueueLine(queue);
  const std::optional<TSettingsContent> again = ReadSettings(SettingsFileBytes(lines));
  FUZZ_REQUIRE(again && again->Queues == content->Queues && again->Period == content->Period.value_or(2));
  return 0;
}
