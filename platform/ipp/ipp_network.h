#pragma once

#include "platform/ipp/announced_trees.h"
#include "platform/ipp/catching_up.h"
#include "platform/ipp/ipp_connection.h"
#include "platform/ipp/move_plan.h"
#include "platform/ipp/request_worker.h"
#include "platform/ipp/server_queues.h"
#include "platform/ipp/server_watcher.h"
#include "platform/ipp/strand_pool.h"
#include "platform/ipp/tree_discovery.h"
#include "platform/ipp/window_wait.h"
#include "platform/network/print_network.h"

#include <QHash>

#include <memory>
#include <vector>

namespace ipp {

// Print servers over IPP, each one directory tree whose root holds the server's queues. The trees
// are the configured servers and, while something follows the trees or looks for the trees of the
// queues it is about to read, and browsers can be made, the servers and printers this network
// announces, as long as they are announced. A path that names any other tree is refused, so that
// nothing makes the program reach a host that neither the user nor the network named. A tree once
// used stays known when its announcement ends or the browse stops: its queues are still watched.
//
// Reads of a queue go through the server's watcher, which says what a kept read, a first read
// and a read as now are. Commands, first reads and browsing run on the server's request worker
// while the window's thread waits with its event loop running; after a command the watcher reads
// the queue again, so that the next read shows what the command did. The reads ahead of a
// start-up's adds run on the watchers, each server's after it subscribed. The watchers and the request
// workers of all servers share one pool of threads, each on a strand of its own.
class IppNetwork : public network::PrintNetwork, public CatchingUp {
 public:
  // Makes a browser for each browse; none browses nothing.
  using BrowserMaker = std::function<std::unique_ptr<ServiceBrowser>()>;

  explicit IppNetwork(const std::vector<ServerAddress>& servers, Deadlines deadlines = {}, Pacing pacing = {},
                      BrowserMaker browsers = {});
  ~IppNetwork() override;
  IppNetwork(const IppNetwork&) = delete;
  IppNetwork& operator=(const IppNetwork&) = delete;

  QStringList TreeNames() override;
  QString PreferredTree() override;
  void SetPreferredTree(const QString& tree) override;
  std::vector<network::DirEntry> List(const QString& tree, const QStringList& container) override;

  network::QueueState Queue(const QString& path, network::Reading reading) override;
  network::JobsRead Jobs(const QString& queue, network::Reading reading) override;
  void RemoveJob(const QString& queue, const QString& id) override;
  void RemoveAllJobs(const QString& queue) override;
  bool HoldJob(const QString& queue, const QString& id) override;
  bool ResumeJob(const QString& queue, const QString& id) override;
  bool AuthenticateJob(const QString& queue, const QString& id) override;
  void MoveJob(const QString& queue, const QString& id, const QString& target) override;
  void PauseQueue(const QString& queue) override;
  void ResumeQueue(const QString& queue) override;
  void SetAccepting(const QString& queue, bool accepting) override;
  void WatchEnded(const QString& queue) override;
  void StopEnded(const QString& queue) override;
  std::optional<network::EndedRead> EndedJobs(const QString& queue) override;
  void Reprint(const QString& queue, const QString& id) override;
  void Freshen(std::chrono::milliseconds nextPass) override;
  void ReadAhead(const QStringList& queues) override;
  void Forget(const QString& queue) override;
  QString CertificateOf(const QString& tree) override;
  void FollowTrees(std::function<void()> changed) override;
  void FindTrees(const QStringList& queues) override;

  void CatchUp() override;

 private:
  struct Server {
    Server(const ServerAddress& address, Deadlines deadlines, Pacing pacing, WindowWait& wait, StrandPool& pool);
    RequestWorker& Worker();
    const ServerAddress address;
    const Deadlines deadlines;
    WindowWait& wait;
    StrandPool& pool;
    ServerQueues places;
    const std::shared_ptr<ReadCredentials> credentials;
    const std::shared_ptr<ServerTrust> trust;
    ServerWatcher watcher;
    std::unique_ptr<RequestWorker> worker;  // made at the first request of the window
  };
  struct Located {
    Server& server;
    QString printer;
  };
  // The server of a tree, made when an announced tree is first used.
  Server* Find(const QString& tree);
  bool Known(const QString& tree) const;
  bool Configured(const QString& tree) const;
  // Begins to browse unless it does already; whether it browses.
  bool Discover();
  // A tree used since its announcement, announced now at another address (its host moved, or its
  // ipps service was found after its ipp one), is read at the new one.
  void FollowMove(const AnnouncedTree& tree);
  // An announced tree now listed, unless a configured server has its name.
  const AnnouncedTree* Announced(const QString& tree) const;
  Located Locate(const QString& path);
  // A queue of a server whose certificate the user did not trust cannot be read.
  static void RefuseDeclined(const Located& at);
  // Runs a request of the window on the queue's server.
  template <typename Work>
  auto OnServer(const QString& queue, Work work);
  // Where the queue is on its server; with a command, only when the queue offers it.
  static QueuePlace Place(const Located& at, IppConnection& connection);
  static QueuePlace Offering(const Located& at, IppConnection& connection, ipp_op_t operation);
  // The queue's jobs as it orders them.
  static std::vector<QueuedJob> Order(IppConnection& connection, const QueuePlace& queue);
  static Answer CancelJob(IppConnection& connection, const QueuePlace& queue, int id);
  // Turns a switch of the printer with `operation`, unless `done` says it stands so already.
  void SwitchPrinter(const QString& queue, ipp_op_t operation, bool (*done)(const network::QueueState&));
  // A job command; false when the job's state does not allow it.
  bool JobCommand(const QString& queue, const QString& id, ipp_op_t operation);

  WindowWait wait_;  // before the servers, whose tasks wake it
  const Deadlines deadlines_;
  const Pacing pacing_;
  StrandPool pool_;                               // before the servers, whose strands it runs
  std::vector<std::unique_ptr<Server>> servers_;  // the configured first, then the announced ones used
  std::vector<std::unique_ptr<Server>> left_;     // where announced trees were before they moved
  size_t configured_ = 0;
  QHash<QString, Server*> byTree_;  // by the tree's name in lower case
  QString preferred_;
  const BrowserMaker browsers_;
  std::unique_ptr<TreeDiscovery> discovery_;
  std::vector<AnnouncedTree> announced_;
  bool following_ = false;  // the browse goes on for as long as the network lives
  std::function<void()> treesChanged_;
};

}  // namespace ipp
