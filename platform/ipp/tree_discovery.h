#pragma once

#include "platform/ipp/announced_trees.h"
#include "platform/ipp/service_browser.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace ipp {

// Finds the trees that this network announces. What the browser tells, on its own thread, is
// made into trees there; each change is handed to the thread that made the discovery, in its
// event loop, as the whole list of trees. The browser's thread reaches that thread only through an
// event counter it listens to, and hands the list over under a lock.
class TreeDiscovery {
 public:
  using Changed = std::function<void(const std::vector<AnnouncedTree>&)>;

  TreeDiscovery(std::unique_ptr<ServiceBrowser> browser, Changed changed);
  ~TreeDiscovery();
  TreeDiscovery(const TreeDiscovery&) = delete;
  TreeDiscovery& operator=(const TreeDiscovery&) = delete;

  // Begins to browse. When nothing can be browsed (no system bus, no Avahi daemon), one line of
  // the diagnostics says so, and no tree is ever found.
  void Start();

 private:
  // On the browser's thread.
  void Update(const std::function<void(AnnouncedTrees&)>& change);
  // On the thread that made the discovery.
  void TakeOver();

  Changed changed_;
  int counter_ = -1;  // an eventfd: the browser's thread adds to it
  std::unique_ptr<QSocketNotifier> listening_;
  std::mutex mutex_;  // what follows
  AnnouncedTrees trees_;
  std::vector<AnnouncedTree> latest_;  // the latest list made
  std::optional<std::vector<AnnouncedTree>> handed_;  // made and not yet taken over
  std::unique_ptr<ServiceBrowser> browser_;  // ends first, and its thread with it
};

}  // namespace ipp
