#pragma once

// The fixture network with a record of what the commands asked of it.

#include "tests/support/fixture_network.h"

#include <utility>
#include <vector>

namespace testing_support {

class RecordingNetwork : public simnet::SimNetwork {
 public:
  explicit RecordingNetwork(simnet::SimNetwork&& built) : simnet::SimNetwork(std::move(built)) {}

  // The `nth` read of a queue's jobs from now on (1 is the next) fails, once, with `message`.
  void FailRead(int nth, const QString& message);

  network::JobsRead Jobs(const QString& queue, network::Reading reading) override;
  void MoveJob(const QString& queue, const QString& id, const QString& target) override;

  QStringList reads;                               // the queues whose jobs were read, in order
  std::vector<std::pair<QString, QString>> moves;  // job and target of every move asked for

 private:
  int readsToFailure_ = 0;
  QString failure_;
};

// The fixture network (Q1 with three jobs, Q2 empty), recording.
RecordingNetwork& InstallRecordingFixture();

}  // namespace testing_support
