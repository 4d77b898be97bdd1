#pragma once

#include <cups/ipp.h>

namespace ipp {

// Calls `read` with each attribute of each group of `message` tagged `group` (a job, an event),
// and `end` after each such group. Groups follow each other, each begun by a separator; the
// attributes of a group come in whatever order the server writes them.
template <typename Read, typename End>
void ForEachGroup(ipp_t* message, ipp_tag_t group, Read&& read, End&& end) {
  bool inside = false;
  for (ipp_attribute_t* attribute = ippFirstAttribute(message); attribute; attribute = ippNextAttribute(message)) {
    if (!ippGetName(attribute) || ippGetGroupTag(attribute) != group) {
      if (inside) end();
      inside = false;
      continue;
    }
    inside = true;
    read(attribute);
  }
  if (inside) end();
}

}  // namespace ipp
