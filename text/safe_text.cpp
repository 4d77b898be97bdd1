#include "text/safe_text.h"

#include <algorithm>

namespace text {
namespace {

bool Unsafe(char16_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f)          // C0, DEL and C1
         || c == 0x2028 || c == 0x2029                 // line and paragraph separators
         || c == 0x200e || c == 0x200f || c == 0x061c  // left-to-right, right-to-left and Arabic marks
         || (c >= 0x202a && c <= 0x202e)               // embeddings and overrides, and their end
         || (c >= 0x2066 && c <= 0x2069);              // isolates, and their end
}

}  // namespace

QString SafeText(const QString& text) {
  const auto unsafe = [](QChar c) { return Unsafe(c.unicode()); };
  if (std::none_of(text.begin(), text.end(), unsafe)) return text;  // the usual case: no copy
  QString safe = text;
  std::replace_if(safe.begin(), safe.end(), unsafe, QChar(kStandIn));
  return safe;
}

}  // namespace text
