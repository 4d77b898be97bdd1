/*
 * Carries what a browser's thread reports over to the thread that made the discovery. Update turns
 * each report into a list under the lock and Wake adds to the eventfd. The notifier on that
 * descriptor then runs TakeOver in the event loop, which takes the list out and calls the
 * callbacks with the lock released.
 */
#include "platform/ipp/tree_discovery.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace ipp {
namespace {

Q_LOGGING_CATEGORY(DiscoveryLog, "spoolwarden.ipp", QtFatalMsg)

}  // namespace

TreeDiscovery::TreeDiscovery(std::unique_ptr<ServiceBrowser> browser, Changed changed, std::function<void()> settled)
    : changed_(std::move(changed)),
      onSettled_(std::move(settled)),
      counter_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      browser_(std::move(browser)) {
  if (counter_ < 0) return;
  listening_ = std::make_unique<QSocketNotifier>(counter_, QSocketNotifier::Read);
  QObject::connect(listening_.get(), &QSocketNotifier::activated, listening_.get(), [this] { TakeOver(); });
}

TreeDiscovery::~TreeDiscovery() {
  // The browser's thread ends before what it wakes goes.
  browser_.reset();
  listening_.reset();
  if (counter_ >= 0) close(counter_);
}

void TreeDiscovery::Start() {
  QString why = QStringLiteral("no event counter could be made");
  browsing_ =
      counter_ >= 0 &&
      browser_->Start(
          {[this](const ResolvedService& service) { Update([&](AnnouncedTrees& trees) { trees.Resolved(service); }); },
           [this](const ServiceKey& key) { Update([&](AnnouncedTrees& trees) { trees.Removed(key); }); },
           [this] {
             {
               const std::lock_guard lock(mutex_);
               settledHanded_ = true;
             }
             Wake();
           }},
          &why);
  if (browsing_) return;
  settled_ = true;  // nothing is to come
  qCInfo(DiscoveryLog).noquote() << "No print server is browsed on this network:" << why;
}

void TreeDiscovery::Update(const std::function<void(AnnouncedTrees&)>& change) {
  QStringList names;
  {
    const std::lock_guard lock(mutex_);
    change(trees_);
    std::vector<AnnouncedTree> now = trees_.Trees();
    // A report that leaves the list as it was wakes nobody.
    if (now == latest_) return;
    latest_ = now;
    for (const AnnouncedTree& tree : now) names << tree.address.tree;
    // A list not yet taken over is replaced: if A and then A and B are announced before TakeOver
    // runs, it sees one list with both.
    handed_ = std::move(now);
  }
  qCDebug(DiscoveryLog).noquote() << "Announced on this network:"
                                  << (names.isEmpty() ? QStringLiteral("none") : names.join(", "));
  Wake();
}

void TreeDiscovery::Wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(counter_, &one, sizeof one);
}

void TreeDiscovery::TakeOver() {
  std::uint64_t count = 0;
  // Reading sets the eventfd back to zero, so three wakes may end in one activation; left unread,
  // it would keep the notifier firing.
  [[maybe_unused]] const ssize_t got = read(counter_, &count, sizeof count);
  std::optional<std::vector<AnnouncedTree>> trees;
  bool settledNow = false;
  {
    const std::lock_guard lock(mutex_);
    trees.swap(handed_);
    // settledHanded_ stays true, so settled_ is what keeps later wakes from calling onSettled_
    // again.
    settledNow = settledHanded_ && !settled_;
  }
  // The trees first: once settled, they are all there.
  if (trees) changed_(*trees);
  if (!settledNow) return;
  settled_ = true;
  qCDebug(DiscoveryLog) << "The browse has settled.";
  onSettled_();
}

}  // namespace ipp
