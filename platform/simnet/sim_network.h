#pragma once

#include "platform/network/nds_path.h"
#include "platform/network/print_network.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace simnet {

// What a simulated queue holds.
struct SimQueue {
  QString description;
  QString hostServer;
  bool paused = false;
  bool accepting = true;
  std::vector<network::Job> jobs;
  QStringList stateReasons;
  std::vector<network::Supply> supplies;
  std::vector<network::JobEnd> endedJobs;  // how the jobs that left lately ended, oldest first
  // What the queue's printer wants before it prints a job held for authentication (its
  // auth-info-required keywords; none names a user name and a password), and the password it
  // takes with any user name.
  QStringList authInfoRequired;
  QString password;
  // The jobs that have ended, newest first, as a server keeps them for its history.
  std::vector<network::EndedJob> finished;
};

struct SimObject {
  QString name;
  network::ObjectClass objectClass = network::ObjectClass::Unknown;
  std::vector<std::unique_ptr<SimObject>> children;
  std::unique_ptr<SimQueue> queue;  // set for queue objects only
};

struct SimTree {
  QString name;
  std::vector<std::unique_ptr<SimObject>> top;
};

// The operations of the network, for scripted failures and call counts.
enum class Operation {
  Queue,
  Jobs,
  RemoveJob,
  RemoveAllJobs,
  HoldJob,
  ResumeJob,
  AuthenticateJob,
  MoveJob,
  PauseQueue,
  ResumeQueue,
  SetAccepting,
  List,
  EndedJobs,
  Reprint,
};

// A simulated print network held in memory. Tests build and change it between reads; the demo
// drives it with a simulation of print servers (sim_printing.h).
class SimNetwork : public network::PrintNetwork {
 public:
  // Building.
  SimTree& AddTree(const QString& name);
  // Adds an object under the container at `path` ("NDS:\\Tree\A\B"); the tree must exist.
  SimObject& AddObject(const QString& containerPath, const QString& name, network::ObjectClass cls);
  // Adds a queue at a full path, creating missing containers (organization at the top, units
  // below) and the tree itself.
  SimQueue& AddQueue(const QString& path, const QString& description = {}, const QString& hostServer = {});
  SimQueue* FindQueue(const QString& path);
  std::deque<SimTree>& Trees() { return trees_; }

  // Tree names as advertised; by default the names of the trees in their order.
  void SetAdvertisedTrees(QStringList names) { advertised_ = std::move(names); }
  void SetDirectoryAvailable(bool available) { directoryAvailable_ = available; }

  // Scripted failures: every later call of `op` (on `queuePath` only, when given) throws
  // `message` until cleared.
  void Fail(Operation op, const QString& message, const QString& queuePath = {});
  void ClearFailures() { failures_.clear(); }
  int Calls(Operation op) const;

  QStringList TreeNames() override;
  QString PreferredTree() override;
  void SetPreferredTree(const QString& tree) override;
  std::vector<network::DirEntry> List(const QString& tree, const QStringList& container) override;
  // The simulated queues are read as they are now, whatever the reading asks for.
  network::QueueState Queue(const QString& path, network::Reading) override;
  network::JobsRead Jobs(const QString& queue, network::Reading) override;
  void RemoveJob(const QString& queue, const QString& id) override;
  void RemoveAllJobs(const QString& queue) override;
  bool HoldJob(const QString& queue, const QString& id) override;
  bool ResumeJob(const QString& queue, const QString& id) override;
  // Asks for what the queue's printer wants; the right password lets the job print.
  bool AuthenticateJob(const QString& queue, const QString& id) override;
  void MoveJob(const QString& queue, const QString& id, const QString& target) override;
  void PauseQueue(const QString& queue) override;
  void ResumeQueue(const QString& queue) override;
  void SetAccepting(const QString& queue, bool accepting) override;
  // A simulated queue's ended jobs are at hand: nothing is watched, and each read gives them as
  // they are. A reprinted job goes back to the end of its queue, ready.
  void WatchEnded(const QString&) override {}
  void StopEnded(const QString&) override {}
  std::optional<network::EndedRead> EndedJobs(const QString& queue) override;
  void Reprint(const QString& queue, const QString& id) override;

 private:
  struct Located {
    SimQueue* queue;
    network::NdsPath canonical;
  };
  void Enter(Operation op, const QString& queue);
  SimTree* FindTree(const QString& name);
  Located Locate(const QString& path);
  network::Job& FindJob(SimQueue& queue, const QString& queuePath, const QString& id);

  std::deque<SimTree> trees_;
  std::optional<QStringList> advertised_;
  QString preferred_;
  bool directoryAvailable_ = true;
  struct ScriptedFailure {
    QString message;
    QString queue;
  };
  std::multimap<Operation, ScriptedFailure> failures_;
  std::map<Operation, int> calls_;
};

}  // namespace simnet
