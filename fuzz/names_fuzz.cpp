// Feeds arbitrary UTF-16 text to the name conversions: dotted names and NDS paths, and the cuts of
// texts to a length and to what a window shows. Besides sanitizer findings it stops on a broken
// promise: a conversion there and back gives the name again, and a cut text is never longer than
// its bound, is the start of the text and never ends in half a character.
//
// The input: the first UTF-16 unit gives a length to cut to, the text up to the next NUL unit is a
// tree name, and the rest is the name to convert.

#include "fuzz/fuzz_check.h"
#include "platform/network/nds_path.h"
#include "text/nds_utils.h"
#include "text/shown_text.h"

#include <cstdint>
#include <cstring>

namespace {

// Whether the start `kept` of `text` keeps the first half of a surrogate pair without its second.
bool SplitsAPair(const QString& kept, const QString& text) {
  return !kept.isEmpty() && kept.size() < text.size() && kept.back().isHighSurrogate() &&
         text.at(kept.size()).isLowSurrogate();
}

void CheckCut(const QString& text, qsizetype length) {
  const QString cut = CutText(text, length);
  FUZZ_REQUIRE(text.startsWith(cut));
  if (text.size() <= length) {
    FUZZ_REQUIRE(cut == text);
    return;
  }
  FUZZ_REQUIRE(cut.size() == length || (cut.size() == length - 1 && text.at(length - 1).isHighSurrogate()));
  FUZZ_REQUIRE(!SplitsAPair(cut, text));
}

void CheckShownLine(const QString& line) {
  const QString shown = text::ShownLine(line);
  FUZZ_REQUIRE(shown.size() <= text::kShownLineLength);
  if (line.size() <= text::kShownLineLength) {
    FUZZ_REQUIRE(shown == line);
    return;
  }
  FUZZ_REQUIRE(shown.back() == QChar(text::kEllipsis));
  const QString kept = shown.chopped(1);
  FUZZ_REQUIRE(line.startsWith(kept) && !SplitsAPair(kept, line));
}

void CheckShownText(const QString& text) {
  const QString shown = text::ShownText(text);
  qsizetype breaks = 0;
  qsizetype start = 0;
  for (qsizetype at = 0; at <= shown.size(); ++at) {
    if (at < shown.size() && shown.at(at) != u'\r' && shown.at(at) != u'\n') continue;
    const QString line = shown.sliced(start, at - start);
    // Each line is cut as CheckShownLine checks it.
    FUZZ_REQUIRE(line.size() <= text::kShownLineLength);
    if (at == shown.size()) break;
    ++breaks;
    if (at + 1 < shown.size() && shown.at(at) == u'\r' && shown.at(at + 1) == u'\n') ++at;
    start = at + 1;
  }
  FUZZ_REQUIRE(breaks <= text::kShownLines);
  if (text.size() <= text::kShownLineLength && !text.contains(u'\r') && !text.contains(u'\n'))
    FUZZ_REQUIRE(shown == text);
}

// A tree and a dotted name without backslashes come back from the path they make: the name
// without its leading dot.
void CheckRoundTrip(const QString& tree, const QString& dotted) {
  const QString path = DottedToNDSPath(tree, dotted);
  FUZZ_REQUIRE(path.isEmpty() == (tree.isEmpty() || dotted.isEmpty()));
  if (path.isEmpty() || tree.contains(u'\\') || dotted.contains(u'\\')) return;
  FUZZ_REQUIRE(NDSPathToDotted(path) == (dotted.startsWith(u'.') ? dotted.mid(1) : dotted));
  const std::optional<network::NdsPath> parsed = network::ParseNdsPath(path);
  FUZZ_REQUIRE(parsed && parsed->tree == tree && network::FormatNdsPath(*parsed) == path);
}

void CheckConversions(const QString& tree, const QString& name) {
  CheckRoundTrip(tree, name);
  CheckRoundTrip(tree, NDSPathToDotted(name));
  // Any path parsed comes back spelt with the prefix in capitals, the rest as it was.
  if (const std::optional<network::NdsPath> parsed = network::ParseNdsPath(name)) {
    FUZZ_REQUIRE(!parsed->tree.isEmpty());
    FUZZ_REQUIRE(network::FormatNdsPath(*parsed) == QLatin1String("NDS:\\\\") + name.mid(6));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  QString units(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
  std::memcpy(units.data(), data, static_cast<std::size_t>(units.size()) * 2);
  const qsizetype length = units.at(0).unicode() % 600;
  const QString rest = units.mid(1);
  const qsizetype nul = rest.indexOf(QChar(0));
  const QString tree = nul < 0 ? QString() : rest.left(nul);
  const QString name = nul < 0 ? rest : rest.mid(nul + 1);

  CheckCut(name, length);
  CheckShownLine(name);
  CheckShownText(name);
  CheckConversions(tree, name);
  return 0;
}
