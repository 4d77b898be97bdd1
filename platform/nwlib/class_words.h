#pragma once

#include "platform/network/object_class.h"

#include <QString>

namespace nwlib {

// The name of a directory object's class in words, as a screen reader says it beside the
// object's name ("organizational unit", "print queue").
QString ClassWords(network::ObjectClass objectClass);

}  // namespace nwlib
