#pragma once

// Values a server withholds from this user: a server may keep other users' job names and owners
// private, and leaves them out of its answers. Such a value is said to be hidden, never shown as
// an empty text nor guessed.

#include <QString>

#include <optional>

namespace text {

inline const QString kHiddenByServer = QStringLiteral("hidden by the server");

// The value as it is shown: the value itself, or the words above when the server withheld it.
QString ShownOrHidden(const std::optional<QString>& value);

}  // namespace text
