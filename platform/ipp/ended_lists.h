#pragma once

#include "platform/ipp/ipp_connection.h"
#include "platform/ipp/queue_place.h"
#include "platform/network/print_network.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace ipp {

// The ended jobs of the queues of one server that the window shows, read at the watcher's rounds
// while it shows them and only then: one Get-Jobs of each such queue a round, then a few of its
// jobs whose pages (or name or owner: CUPS has none to give of a job it no longer holds in memory)
// the list does not tell are read whole, each job once. Who cancelled a job comes from
// the endings the server's events told. The window's thread opens, closes and takes what is kept;
// the watcher's thread reads.
class EndedLists {
 public:
  static constexpr int kJobsAskedPerRound = 5;

  // Queues are named by their printer's name, in any case; the watcher's own keys (the name in
  // lower case) are what Read hands to `place` and `endings`.
  void Open(const QString& printer);
  void Close(const QString& printer);
  // What the latest read found, none before the first; throws network::Failure while the latest
  // read failed.
  std::optional<network::EndedRead> Kept(const QString& printer);

  // One round's reads, on the watcher's connection. `place` tells where a queue is and `endings`
  // how its jobs ended as its events told. Throws TransportFailure, which ends the round; any other
  // failure is the queue's, kept for the window.
  void Read(IppConnection& connection, const std::function<QueuePlace(const QString& key)>& place,
            const std::function<std::vector<network::JobEnd>(const QString& key)>& endings);

 private:
  struct List {
    network::EndedRead read;
    std::optional<QString> failure;
    std::map<QString, std::optional<network::EndedJob>> asked;  // by job id, as read whole
  };
  std::vector<network::EndedJob> ReadOne(IppConnection& connection, const QueuePlace& queue, const QString& key,
                                         const std::vector<network::JobEnd>& ends);
  void Keep(const QString& key, std::vector<network::EndedJob> jobs, std::optional<QString> failure);

  std::mutex mutex_;
  std::map<QString, List> lists_;
};

}  // namespace ipp
