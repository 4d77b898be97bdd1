#pragma once

#include "platform/network/print_network.h"

#include <QList>

#include <optional>
#include <vector>

namespace ipp {

// How a watched queue's jobs that left it lately ended, as its server's events told or as asked
// of the server, and which of the user's own jobs left without an ending known: each of those is
// asked after once. Both are bounded: the oldest give way.
class JobEndings {
 public:
  static constexpr std::size_t kMostKept = 32;
  static constexpr std::size_t kMostUnsettled = 8;

  // A new read of the queue's jobs after `before`: the jobs of `user` (the name the program's
  // requests carry) that left it without an ending known are to be asked after.
  void Read(const std::vector<network::Job>& before, const std::vector<network::Job>& now, const QString& user);
  // How a job ended: kept, newest last, and no longer asked after.
  void Ended(network::JobEnd end);
  std::vector<network::JobEnd> Kept() const { return {ended_.begin(), ended_.end()}; }
  // The next job to ask after, once; none when there is none.
  std::optional<QString> TakeUnsettled();

 private:
  bool Known(const QString& id) const;

  // Empty lists hold no memory, as most queues' are.
  QList<network::JobEnd> ended_;
  QList<QString> unsettled_;
};

}  // namespace ipp
