#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

namespace nwlib {

// The names of the directory trees on the network, as the network advertises them: a name may
// come more than once, and the list is empty when no network or no tree answers.
QStringList NWTreeNames();

// Calls `changed` each time the network's list of trees changes (trees it finds as they are
// announced, and loses again), for as long as `receiver` lives; the network begins to look for
// such trees now.
void FollowNWTrees(QObject& receiver, std::function<void()> changed);

}  // namespace nwlib
