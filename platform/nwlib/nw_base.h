#pragma once

#include "platform/network/print_network.h"

#include <QFlags>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace nwlib {

// The context flags of a directory connection.
enum class TNWContextFlag {
  DereferenceAliases = 1,
  TranslateStrings = 2,
  TypelessNames = 4,
  CanonicalizeNames = 8,
  AsyncMode = 16,
  DereferenceBaseClass = 32,
  DisallowReferrals = 64,
};
Q_DECLARE_FLAGS(TNWContextFlags, TNWContextFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TNWContextFlags)

// The directory connection component: the client's preferred tree, shared by every component of
// the process, and a directory context that starts at the root of the tree that was preferred
// when the component was made.
class TNWBase : public QObject {
  Q_OBJECT
 public:
  explicit TNWBase(QObject* owner = nullptr);

  // Empty when no directory is reachable. Writing makes the tree the preferred one of every
  // connection component of the process; a component's own context stays in its tree.
  QString NDSPreferredTree() const;
  void SetNDSPreferredTree(const QString& tree);

  // "[Root]" (or empty) for the root of the tree, otherwise the dotted name of a container.
  QString NDSContextName() const { return contextName_; }
  void SetNDSContextName(const QString& name) { contextName_ = name; }

  TNWContextFlags NDSContextFlags() const { return contextFlags_; }
  void SetNDSContextFlags(TNWContextFlags flags) { contextFlags_ = flags; }

  // The tree the context is in; empty when no directory was reachable when the component was made.
  QString ContextTree() const { return contextTree_; }

  // The objects directly below a container given by its name parts from the context down (none:
  // the context itself). Directory failures give an empty list.
  std::vector<network::DirEntry> List(const QStringList& belowContext) const;

  // The flags a new component starts with.
  static constexpr TNWContextFlags kDefaultContextFlags{static_cast<int>(TNWContextFlag::DereferenceAliases) |
                                                        static_cast<int>(TNWContextFlag::TranslateStrings) |
                                                        static_cast<int>(TNWContextFlag::CanonicalizeNames)};

 private:
  QStringList ContextParts() const;

  QString contextName_ = QStringLiteral("[Root]");
  TNWContextFlags contextFlags_ = kDefaultContextFlags;
  QString contextTree_;
};

}  // namespace nwlib
