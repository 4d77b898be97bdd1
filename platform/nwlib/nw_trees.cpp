/*
 * Asks for tree names when there is a network, otherwise gives none.
 */
#include "platform/nwlib/nw_trees.h"

#include "platform/network/print_network.h"

namespace nwlib {

QStringList NWTreeNames() { return network::HasNetwork() ? network::Network().TreeNames() : QStringList(); }

}  // namespace nwlib
