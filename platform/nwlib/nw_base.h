#pragma once

#include <QFlags>
#include <QObject>
#include <QString>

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
// the process, and a directory context that starts at the root of that tree.
class TNWBase : public QObject {
  Q_OBJECT
 public:
  explicit TNWBase(QObject* owner = nullptr);

  // Empty when no directory is reachable. Writing makes the tree the preferred one of every
  // connection component of the process.
  QString NDSPreferredTree() const;
  void SetNDSPreferredTree(const QString& tree);

  QString NDSContextName() const { return context_name_; }
  void SetNDSContextName(const QString& name) { context_name_ = name; }

  TNWContextFlags NDSContextFlags() const { return context_flags_; }
  void SetNDSContextFlags(TNWContextFlags flags) { context_flags_ = flags; }

  // The flags a new component starts with.
  static constexpr TNWContextFlags kDefaultContextFlags{
      static_cast<int>(TNWContextFlag::DereferenceAliases) |
      static_cast<int>(TNWContextFlag::TranslateStrings) |
      static_cast<int>(TNWContextFlag::CanonicalizeNames)};

 private:
  QString context_name_ = QStringLiteral("[Root]");
  TNWContextFlags context_flags_ = kDefaultContextFlags;
};

}  // namespace nwlib
