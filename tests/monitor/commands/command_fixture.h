#pragma once

// The program on the recording fixture network: Q1 with jobs 101, 102 and 103, Q2 with job 201,
// both in the tree and shown on the screen.

#include "tests/monitor/commands/recording_network.h"
#include "tests/support/window_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace testing_support {

class CommandFixture : public WindowTest<RecordingNetwork> {
 protected:
  void SetUp() override;
  TTreeNode* Job(int queue, int at) const { return Queue(queue)->Child(at); }
  simnet::SimQueue& Q(const QString& path) const { return *net->FindQueue(path); }
  // The identifiers of a queue's jobs in the network, in queue order.
  QStringList Ids(const QString& queue) const;
  // The windows shown after the first one (the menu).
  std::vector<ui::ModalWindow> AfterMenu() const;
};

}  // namespace testing_support
