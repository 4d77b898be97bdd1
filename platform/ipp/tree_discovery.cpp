#include "platform/ipp/tree_discovery.h"

#include <QLoggingCategory>

namespace ipp {
namespace {

Q_LOGGING_CATEGORY(DiscoveryLog, "spoolwarden.ipp", QtFatalMsg)

}  // namespace

TreeDiscovery::TreeDiscovery(std::unique_ptr<ServiceBrowser> browser, Changed changed)
    : changed_(std::move(changed)), receiver_(std::make_unique<QObject>()), browser_(std::move(browser)) {}

TreeDiscovery::~TreeDiscovery() {
  // The browser's thread ends before the receiver goes, and what it handed over with it.
  browser_.reset();
}

void TreeDiscovery::Start() {
  QString why;
  const bool browsing = browser_->Start(
      {[this](const ResolvedService& service) { Update([&](AnnouncedTrees& trees) { trees.Resolved(service); }); },
       [this](const ServiceKey& key) { Update([&](AnnouncedTrees& trees) { trees.Removed(key); }); }},
      &why);
  if (!browsing) qCInfo(DiscoveryLog).noquote() << "No print server is browsed on this network:" << why;
}

void TreeDiscovery::Update(const std::function<void(AnnouncedTrees&)>& change) {
  std::vector<AnnouncedTree> now;
  {
    const std::lock_guard lock(mutex_);
    change(trees_);
    now = trees_.Trees();
    if (now == handed_) return;
    handed_ = now;
  }
  QStringList names;
  for (const AnnouncedTree& tree : now) names << tree.address.tree;
  qCDebug(DiscoveryLog).noquote() << "Announced on this network:" << (names.isEmpty() ? QStringLiteral("none") : names.join(", "));
  QMetaObject::invokeMethod(receiver_.get(), [this, now = std::move(now)] { changed_(now); }, Qt::QueuedConnection);
}

}  // namespace ipp
