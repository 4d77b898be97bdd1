#pragma once

#include "platform/ipp/announced_trees.h"
#include "platform/ipp/service_browser.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace ipp {

// How long a read of a tree that is not known yet waits for the browse to settle. The Avahi
// daemon says it has all for now about a second after a browse begins, and a service found then
// needs one more question to resolve, asked again after a second when its answer is lost: three
// seconds take both, with one loss, and keep a start-up short when a tree is not there at all.
constexpr std::chrono::milliseconds kSettleBound{3000};

// Finds the trees that this network announces. What the browser tells, on its own thread, is
// made into trees there; each change is handed to the thread that made the discovery, in its
// event loop, as the whole list of trees, and so is the browse's settling. The browser's thread
// reaches that thread only through an event counter it listens to, and hands over under a lock.
class TreeDiscovery {
 public:
  using Changed = std::function<void(const std::vector<AnnouncedTree>&)>;

  // `settled` is called once the browse has settled (Settled holds from then on).
  TreeDiscovery(std::unique_ptr<ServiceBrowser> browser, Changed changed, std::function<void()> settled);
  ~TreeDiscovery();
  TreeDiscovery(const TreeDiscovery&) = delete;
  TreeDiscovery& operator=(const TreeDiscovery&) = delete;

  // Begins to browse. When nothing can be browsed (no system bus, no Avahi daemon), one line of
  // the diagnostics says so, and no tree is ever found.
  void Start();
  // Whether it browses (it began to, and could).
  bool Browsing() const { return browsing_; }
  // Whether the trees handed over are all the network announced when the browse began, as far
  // as the browser can tell; also once nothing more can be browsed.
  bool Settled() const { return settled_; }

 private:
  // On the browser's thread.
  void Update(const std::function<void(AnnouncedTrees&)>& change);
  // From the browser's thread: there is something to take over.
  void Wake();
  // On the thread that made the discovery.
  void TakeOver();

  Changed changed_;
  const std::function<void()> onSettled_;
  bool browsing_ = false, settled_ = false;
  int counter_ = -1;  // an eventfd: the browser's thread adds to it
  std::unique_ptr<QSocketNotifier> listening_;
  std::mutex mutex_;  // what follows
  AnnouncedTrees trees_;
  std::vector<AnnouncedTree> latest_;                 // the latest list made
  std::optional<std::vector<AnnouncedTree>> handed_;  // made and not yet taken over
  bool settledHanded_ = false;
  std::unique_ptr<ServiceBrowser> browser_;  // ends first, and its thread with it
};

}  // namespace ipp
