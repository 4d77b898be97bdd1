/*
 * Converts directory paths from text and back; formatting writes the prefix in capitals, however
 * it was read.
 */
#include "platform/network/nds_path.h"

namespace network {

namespace {
const QString kPrefix = QStringLiteral("NDS:\\\\");
}

std::optional<NdsPath> ParseNdsPath(const QString& text) {
  if (!text.startsWith(kPrefix, Qt::CaseInsensitive)) return std::nullopt;
  QStringList parts = text.mid(kPrefix.size()).split(QLatin1Char('\\'));
  NdsPath path;
  // Splitting gives at least one string, so the prefix alone yields an empty tree.
  path.tree = parts.takeFirst();
  if (path.tree.isEmpty()) return std::nullopt;
  path.parts = std::move(parts);
  return path;
}

QString FormatNdsPath(const NdsPath& path) {
  QString text = kPrefix + path.tree;
  for (const QString& part : path.parts) text += QLatin1Char('\\') + part;
  return text;
}

}  // namespace network
