/*
 * Walks the raw bytes of an IPP message once, without building attributes, and stops at the first
 * count beyond its bound. Lengths are checked against the end before the bytes they cover are
 * read, so a message cut short gives none, just as one within bounds does.
 */
#include "platform/ipp/answer_bounds.h"

#include <cstdint>
#include <string_view>
#include <unordered_set>

namespace ipp {
namespace {

// The value tags whose values libcups keeps as strings (from textWithLanguage to memberAttrName).
constexpr std::uint8_t kFirstStringTag = 0x35, kLastStringTag = 0x4a;
constexpr std::uint8_t kLastDelimiterTag = 0x0f, kEndTag = 0x03, kExtensionTag = 0x7f;
// The version, the operation or status, and the request's number.
constexpr qsizetype kHeaderLength = 8;

}  // namespace

std::optional<QString> BeyondBounds(QByteArrayView bytes, const AnswerBounds& bounds) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const qsizetype size = bytes.size();
  qsizetype at = kHeaderLength;
  // Lengths are big-endian: the bytes 0x01 0x2c give 300.
  const auto twoBytes = [&](qsizetype from) { return static_cast<qsizetype>(data[from] << 8 | data[from + 1]); };
  std::unordered_set<std::string_view> strings;
  const auto different = [&](qsizetype from, qsizetype length) {
    // The set holds views into the caller's bytes, not copies, and a repeated string leaves its
    // size unchanged.
    strings.insert(std::string_view(bytes.data() + from, static_cast<std::size_t>(length)));
    return static_cast<int>(strings.size()) <= bounds.differentStrings;
  };
  int attributes = 0, values = 0;
  while (at < size) {
    std::uint8_t tag = data[at++];
    if (tag == kEndTag) break;
    if (tag <= kLastDelimiterTag) continue;
    // The extension tag is followed by a four-byte tag, which is skipped before the name's length.
    if (tag == kExtensionTag) at += 4;
    if (at + 2 > size) return std::nullopt;
    const qsizetype nameLength = twoBytes(at);
    at += 2;
    if (at + nameLength + 2 > size) return std::nullopt;
    // An empty name marks a further value of the current attribute, so only a named entry counts
    // as an attribute and restarts the value count. Members of a collection come unnamed too and
    // count as values of the attribute around them.
    if (nameLength > 0) {
      values = 0;
      if (++attributes > bounds.attributes)
        return QStringLiteral("the answer holds more than %1 attributes").arg(bounds.attributes);
      if (!different(at, nameLength))
        return QStringLiteral("the answer holds more than %1 different names and texts").arg(bounds.differentStrings);
    }
    at += nameLength;
    const qsizetype valueLength = twoBytes(at);
    at += 2;
    if (at + valueLength > size) return std::nullopt;
    if (++values > bounds.valuesPerAttribute)
      return QStringLiteral("the answer holds an attribute of more than %1 values").arg(bounds.valuesPerAttribute);
    if (tag >= kFirstStringTag && tag <= kLastStringTag && !different(at, valueLength))
      return QStringLiteral("the answer holds more than %1 different names and texts").arg(bounds.differentStrings);
    at += valueLength;
  }
  return std::nullopt;
}

}  // namespace ipp
