#pragma once

// Lets test failures show Qt texts as text.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '{';
  for (const QString& text : list) *out << "\n  \"" << text.toStdString() << '"';
  *out << "\n}";
}
