#include "platform/nwlib/nw_base.h"

#include "platform/network/print_network.h"

namespace nwlib {

TNWBase::TNWBase(QObject* owner) : QObject(owner) {}

QString TNWBase::NDSPreferredTree() const {
  return network::HasNetwork() ? network::Network().PreferredTree() : QString();
}

void TNWBase::SetNDSPreferredTree(const QString& tree) {
  if (network::HasNetwork()) network::Network().SetPreferredTree(tree);
}

}  // namespace nwlib
