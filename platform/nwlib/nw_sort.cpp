#include "platform/nwlib/nw_sort.h"

namespace nwlib {

int AlphabeticalCompare(const QString& a, const QString& b) {
  if (const int letters = a.compare(b, Qt::CaseInsensitive)) return letters;
  // Equal but for case: at the first difference the small letter, which has the higher code, wins.
  return b.compare(a, Qt::CaseSensitive);
}

}  // namespace nwlib
