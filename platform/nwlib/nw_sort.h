#pragma once

#include <QString>

namespace nwlib {

// The alphabetical order of names: letters compared without regard to case first; case decides
// only between otherwise equal names, the small letter first. Negative, zero or positive.
int AlphabeticalCompare(const QString& a, const QString& b);

}  // namespace nwlib
