#pragma once

#include "platform/network/object_class.h"

#include <bitset>
#include <initializer_list>

namespace nwlib {

// The classes of directory objects, by the ordinals their pictures use.
using TNWDSObjType = network::ObjectClass;

// A set of directory object classes, as the browse tree's filter takes it.
class TNWDSObjSet {
 public:
  TNWDSObjSet() = default;
  TNWDSObjSet(std::initializer_list<TNWDSObjType> classes) {
    for (TNWDSObjType c : classes) Add(c);
  }

  void Add(TNWDSObjType c) { bits_.set(Ordinal(c)); }
  bool Contains(TNWDSObjType c) const { return bits_.test(Ordinal(c)); }
  bool operator==(const TNWDSObjSet&) const = default;

 private:
  static std::size_t Ordinal(TNWDSObjType c) { return static_cast<std::size_t>(c); }
  std::bitset<network::kObjectClassCount> bits_;
};

}  // namespace nwlib
