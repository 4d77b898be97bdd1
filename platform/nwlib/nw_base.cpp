#include "platform/nwlib/nw_base.h"

#include <algorithm>

namespace nwlib {

TNWBase::TNWBase(QObject* owner) : QObject(owner), contextTree_(NDSPreferredTree()) {}

QString TNWBase::NDSPreferredTree() const {
  return network::HasNetwork() ? network::Network().PreferredTree() : QString();
}

void TNWBase::SetNDSPreferredTree(const QString& tree) {
  if (network::HasNetwork()) network::Network().SetPreferredTree(tree);
}

QStringList TNWBase::ContextParts() const {
  if (contextName_.isEmpty() || contextName_.compare(QLatin1String("[Root]"), Qt::CaseInsensitive) == 0) return {};
  // A dotted name gives the container first; the directory wants the top of the tree first.
  QStringList parts = contextName_.split(QLatin1Char('.'), Qt::SkipEmptyParts);
  std::reverse(parts.begin(), parts.end());
  return parts;
}

std::vector<network::DirEntry> TNWBase::List(const QStringList& belowContext) const {
  if (contextTree_.isEmpty() || !network::HasNetwork()) return {};
  try {
    return network::Network().List(contextTree_, ContextParts() + belowContext);
  } catch (const std::exception&) {
    // The directory reports nothing to the user: what cannot be read lists as empty.
    return {};
  }
}

}  // namespace nwlib
