#include "platform/nwlib/nw_base.h"

#include <algorithm>

namespace nwlib {

TNWBase::TNWBase(QObject* owner) : QObject(owner), context_tree_(NDSPreferredTree()) {}

QString TNWBase::NDSPreferredTree() const {
  return network::HasNetwork() ? network::Network().PreferredTree() : QString();
}

void TNWBase::SetNDSPreferredTree(const QString& tree) {
  if (network::HasNetwork()) network::Network().SetPreferredTree(tree);
}

QStringList TNWBase::ContextParts() const {
  if (context_name_.isEmpty() || context_name_.compare(QLatin1String("[Root]"), Qt::CaseInsensitive) == 0)
    return {};
  // A dotted name gives the container first; the directory wants the top of the tree first.
  QStringList parts = context_name_.split(QLatin1Char('.'), Qt::SkipEmptyParts);
  std::reverse(parts.begin(), parts.end());
  return parts;
}

std::vector<network::DirEntry> TNWBase::List(const QStringList& belowContext) const {
  if (context_tree_.isEmpty() || !network::HasNetwork()) return {};
  try {
    return network::Network().List(context_tree_, ContextParts() + belowContext);
  } catch (const std::exception&) {
    // The directory reports nothing to the user: what cannot be read lists as empty.
    return {};
  }
}

}  // namespace nwlib
