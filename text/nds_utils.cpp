#include "text/nds_utils.h"

namespace {

// The parts of `text` between separators, from the last to the first, each behind `lead`. Parts
// are whatever stands between two separators, empty ones included.
QString ReversedParts(QStringView text, QChar separator, QChar lead) {
  QString built;
  built.reserve(text.size() + 1);
  qsizetype end = text.size();
  while (true) {
    const qsizetype at = end == 0 ? -1 : text.lastIndexOf(separator, end - 1);
    built += lead;
    built += text.mid(at + 1, end - at - 1);
    if (at < 0) return built;
    end = at;
  }
}

}  // namespace

QString DottedToNDSPath(const QString& tree, const QString& dotted) {
  if (dotted.isEmpty() || tree.isEmpty()) return {};
  QStringView name(dotted);
  if (name.startsWith(QLatin1Char('.'))) name = name.mid(1);
  return QStringLiteral("NDS:\\\\") + tree + ReversedParts(name, QLatin1Char('.'), QLatin1Char('\\'));
}

QString NDSPathToDotted(const QString& path) {
  QStringView rest = QStringView(path).mid(6);
  const qsizetype separator = rest.indexOf(QLatin1Char('\\'));
  if (separator >= 0) rest = rest.mid(separator + 1);
  return ReversedParts(rest, QLatin1Char('\\'), QLatin1Char('.')).mid(1);
}

QString CutText(const QString& text, qsizetype length) {
  if (text.size() <= length) return text;
  qsizetype end = length;
  // Never keep the first half of a surrogate pair without its second.
  if (end > 0 && text.at(end - 1).isHighSurrogate()) --end;
  return text.left(end);
}
