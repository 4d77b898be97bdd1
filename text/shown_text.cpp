/*
 * Shortens texts for display by walking them line by line, cutting each line on its own and
 * copying its line end unchanged.
 */
#include "text/shown_text.h"

#include "text/nds_utils.h"

namespace text {

QString ShownLine(const QString& line) {
  if (line.size() <= kShownLineLength) return line;
  return CutText(line, kShownLineLength - 1) + QChar(kEllipsis);
}

QString ShownText(const QString& text) {
  QString shown;
  qsizetype lines = 0;
  qsizetype start = 0;
  while (start < text.size()) {
    // Reached only while text remains, so exactly kShownLines lines get no ellipsis.
    if (lines == kShownLines) return shown + QChar(kEllipsis);
    qsizetype end = start;
    while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n') ++end;
    qsizetype next = end;
    // Steps over CR LF as one line end; otherwise it would count as two lines.
    if (next < text.size() && text.at(next++) == u'\r' && next < text.size() && text.at(next) == u'\n') ++next;
    shown += ShownLine(text.sliced(start, end - start));
    shown += QStringView(text).sliced(end, next - end);
    ++lines;
    start = next;
  }
  return shown;
}

}  // namespace text
