#pragma once

#include <cups/ipp.h>

#include <optional>
#include <set>

namespace ipp {

// An integer or enumeration value; none for a value of another type, whose bytes are no number.
inline std::optional<int> IntegerOf(ipp_attribute_t* attribute) {
  const ipp_tag_t tag = ippGetValueTag(attribute);
  if (tag != IPP_TAG_INTEGER && tag != IPP_TAG_ENUM) return std::nullopt;
  return ippGetInteger(attribute, 0);
}

// Job ids are positive and name one job each: a group with another id, or with an id named
// before, is no job the program can show or act on.
class JobIds {
 public:
  bool Take(int id) { return id > 0 && taken_.insert(id).second; }

 private:
  std::set<int> taken_;
};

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
