#pragma once

#include "platform/simnet/sim_network.h"

#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

#include <map>

namespace simnet {

// A simulated network that is alive: on every beat of the event loop each queue's print server
// takes the first ready job, prints it page by page for a few beats and moves it to the queue's
// ended jobs, jobs being spooled become ready, and now and then users send new jobs. Each queue
// starts with a history of ended jobs. All on the event loop, no threads.
class LiveNetwork : public SimNetwork {
 public:
  explicit LiveNetwork(std::unique_ptr<SimNetwork> still, int beatMs = 1500);

  // One beat of the simulation; the timer calls it.
  void Beat();

 private:
  void Serve(SimQueue& queue);
  void MaybeArrive(SimQueue& queue);
  network::Job NewJob(const SimQueue& queue);
  void History(SimQueue& queue);

  QTimer beat_;
  QRandomGenerator random_{20261222};
  std::map<QString, int> remaining_;  // beats left, by job identifier
  int nextId_ = 0x5000;
};

}  // namespace simnet
