/*
 * Passes questions about directory trees to the network, and does nothing when there is none.
 */
#include "platform/nwlib/nw_trees.h"

#include "platform/network/print_network.h"

#include <QPointer>

namespace nwlib {

QStringList NWTreeNames() { return network::HasNetwork() ? network::Network().TreeNames() : QStringList(); }

void FollowNWTrees(QObject& receiver, std::function<void()> changed) {
  if (!network::HasNetwork()) return;
  // The pointer reads null once the receiver is destroyed, which silences later changes.
  network::Network().FollowTrees([alive = QPointer<QObject>(&receiver), changed = std::move(changed)] {
    if (alive) changed();
  });
}

}  // namespace nwlib
