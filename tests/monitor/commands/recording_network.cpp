/*
 * Wraps the fixture network so that tests can see which job reads and moves were asked of it, and
 * can make one chosen read fail.
 */
#include "tests/monitor/commands/recording_network.h"

namespace testing_support {

void RecordingNetwork::FailRead(int nth, const QString& message) {
  readsToFailure_ = nth;
  failure_ = message;
}

network::JobsRead RecordingNetwork::Jobs(const QString& queue, network::Reading reading) {
  reads << queue;
  // The count stops at zero, so the failure comes once: after FailRead(2, ...) the next read goes
  // 2 to 1 and passes, the one after goes 1 to 0 and throws.
  if (readsToFailure_ > 0 && --readsToFailure_ == 0) throw network::Failure(failure_);
  return simnet::SimNetwork::Jobs(queue, reading);
}

void RecordingNetwork::MoveJob(const QString& queue, const QString& id, const QString& target) {
  moves.emplace_back(id, target);
  simnet::SimNetwork::MoveJob(queue, id, target);
}

RecordingNetwork& InstallRecordingFixture() {
  auto recording = std::make_unique<RecordingNetwork>(std::move(InstallFixtureNetwork()));
  RecordingNetwork& network = *recording;
  network::InstallNetwork(std::move(recording));
  return network;
}

}  // namespace testing_support
