#pragma once

#include "platform/ipp/ipp_connection.h"
#include "platform/network/print_network.h"

#include <memory>
#include <vector>

namespace ipp {

// Print servers over IPP, each one directory tree whose root holds the server's queues. Only the
// configured servers are trees: a path that names any other tree is refused, so that nothing
// makes the program reach a host the user did not configure.
class IppNetwork : public network::PrintNetwork {
 public:
  explicit IppNetwork(const std::vector<ServerAddress>& servers, Deadlines deadlines = {});

  QStringList TreeNames() override;
  QString PreferredTree() override;
  void SetPreferredTree(const QString& tree) override;
  std::vector<network::DirEntry> List(const QString& tree, const QStringList& container) override;

  network::QueueState Queue(const QString& path) override;
  std::vector<network::Job> Jobs(const QString& queue) override;
  void RemoveJob(const QString& queue, const QString& id) override;
  void RemoveAllJobs(const QString& queue) override;
  bool HoldJob(const QString& queue, const QString& id) override;
  bool ResumeJob(const QString& queue, const QString& id) override;
  void MoveJob(const QString& queue, const QString& id, const QString& target) override;
  void PauseQueue(const QString& queue) override;
  void ResumeQueue(const QString& queue) override;
  void SetAccepting(const QString& queue, bool accepting) override;

 private:
  struct Located {
    IppConnection& server;
    QString printer;
  };
  IppConnection* Find(const QString& tree);
  Located Locate(const QString& path);
  void PrinterCommand(const QString& queue, ipp_op_t operation);
  // A job command; false when the job's state does not allow it.
  bool JobCommand(const QString& queue, const QString& id, ipp_op_t operation);

  std::vector<std::unique_ptr<IppConnection>> servers_;
  QString preferred_;
};

}  // namespace ipp
