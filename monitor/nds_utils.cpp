/*
 * Converts between dotted names, innermost part first, and NDS paths, outermost part first: both
 * loops take parts from the front and prepend them, which reverses their order. With tree T,
 * "Q.Sales.Acme" becomes "NDS:\\T\Acme\Sales\Q", and back.
 */
#include "monitor/nds_utils.h"

QString DottedToNDSPath(const QString& tree, const QString& dotted) {
  if (dotted.isEmpty() || tree.isEmpty()) return {};
  QString rest = dotted.startsWith(QLatin1Char('.')) ? dotted.mid(1) : dotted;
  // The added dot ends the last part too; without it indexOf would give -1 there, nothing would be
  // removed and the loop would not end.
  rest += QLatin1Char('.');
  QString built;
  while (!rest.isEmpty()) {
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    built.prepend(QLatin1Char('\\') + rest.left(dot));
    rest.remove(0, dot + 1);
  }
  return QStringLiteral("NDS:\\\\") + tree + built;
}

QString NDSPathToDotted(const QString& path) {
  QString rest = path.mid(6);
  const qsizetype separator = rest.indexOf(QLatin1Char('\\'));
  if (separator >= 0) rest.remove(0, separator + 1);
  rest += QLatin1Char('\\');
  QString built;
  while (!rest.isEmpty()) {
    const qsizetype at = rest.indexOf(QLatin1Char('\\'));
    built.prepend(QLatin1Char('.') + rest.left(at));
    rest.remove(0, at + 1);
  }
  return built.mid(1);
}

QString CutText(const QString& text, qsizetype length) {
  if (text.size() <= length) return text;
  qsizetype end = length;
  // Never keep the first half of a surrogate pair without its second.
  if (end > 0 && text.at(end - 1).isHighSurrogate()) --end;
  return text.left(end);
}
