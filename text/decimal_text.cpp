/*
 * Reads a signed decimal number digit by digit, giving up at the first character that does not
 * belong or the first digit that leaves the range.
 */
#include "text/decimal_text.h"

#include <limits>

std::optional<std::int32_t> DecimalInt32(QStringView text) {
  qsizetype at = 0;
  const bool negative = text.startsWith(QLatin1Char('-'));
  if (negative || text.startsWith(QLatin1Char('+'))) at = 1;
  if (at == text.size()) return std::nullopt;
  // Gathered as a negative number, whose range is one larger than the positive one.
  std::int64_t value = 0;
  for (; at < text.size(); ++at) {
    const QChar digit = text[at];
    if (digit < QLatin1Char('0') || digit > QLatin1Char('9')) return std::nullopt;
    value = value * 10 - (digit.unicode() - u'0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
    if (value < std::numeric_limits<std::int32_t>::min()) return std::nullopt;
  }
  if (!negative) {
    value = -value;
    // Only 2147483648 without a minus is caught here.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}
