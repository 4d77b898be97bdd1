/*
 * Chooses between a sent value, even an empty one, and the fixed words for a missing one.
 */
#include "text/hidden_value.h"

namespace text {

QString ShownOrHidden(const std::optional<QString>& value) { return value ? *value : kHiddenByServer; }

}  // namespace text
