#pragma once

#include <QStringList>

namespace nwlib {

// The names of the directory trees on the network, as the network advertises them: a name may
// come more than once, and the list is empty when no network or no tree answers.
QStringList NWTreeNames();

}  // namespace nwlib
