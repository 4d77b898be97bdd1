#pragma once

// The fixture most window tests share: the program's main window over a simulated network that
// the test scripts, with every box the window shows answered.

#include "tests/support/fixture_network.h"
#include "tests/support/main_window_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

// The program's window in `main`, with every box it shows answered; the test's SetUp opens a
// network and starts the program.
class ProgramTest : public ::testing::Test {
 protected:
  TTreeNode* Queue(int at) const { return main->TreeView1->TopNode(at); }

  ModalAnswerer answers;
  std::unique_ptr<TMain> main;
};

// The same on a network the test installs into `net` and scripts.
template <class Network = simnet::SimNetwork>
class WindowTest : public ProgramTest {
 protected:
  Network* net = nullptr;
};

// On the fixture network; Start makes the window.
class FixtureWindowTest : public WindowTest<> {
 protected:
  void SetUp() override { net = &InstallFixtureNetwork(); }
  void Start(const QStringList& arguments) { main = StartProgram(arguments); }
  simnet::SimQueue& Q1() const { return *net->FindQueue(kQ1); }
};

}  // namespace testing_support
