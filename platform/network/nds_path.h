#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace network {

// An object's place in a directory: its tree and its name parts from the top down.
struct NdsPath {
  QString tree;
  QStringList parts;
};

// Reads "NDS:\\Tree\Part\...\Object" (the prefix in any case); none when the text is no such path.
std::optional<NdsPath> ParseNdsPath(const QString& text);
QString FormatNdsPath(const NdsPath& path);

}  // namespace network
