#pragma once

#include "platform/ipp/ipp_network.h"
#include "platform/ipp/service_browser.h"

#include <memory>
#include <mutex>
#include <thread>

namespace testing_support {

// A DNS-SD browser for tests: the test tells what the network announces and what goes away, and
// the browser hands it on from a thread of its own, as a real one does. The test keeps the
// browser's state while the network owns the browser.
class FakeBrowser : public ipp::ServiceBrowser {
 public:
  struct State {
    QString refusal;       // why Start fails; none lets it start
    bool started = false;  // a browser browses now
    int starts = 0;        // browsers started so far
    Events events;
    std::mutex mutex;

    void Announce(const ipp::ResolvedService& service) {
      Tell([&] { events.resolved(service); });
    }
    void Withdraw(const ipp::ServiceKey& key) {
      Tell([&] { events.removed(key); });
    }
    // What is announced so far is all the network answers for now.
    void Settle() {
      Tell([&] { events.settled(); });
    }

   private:
    void Tell(const std::function<void()>& event) {
      std::thread([&] {
        const std::lock_guard lock(mutex);
        if (started) event();
      }).join();
    }
  };

  explicit FakeBrowser(std::shared_ptr<State> state) : state_(std::move(state)) {}
  // Makes the browsers of a network, each telling what the test tells `state`.
  static ipp::IppNetwork::BrowserMaker Maker(std::shared_ptr<State> state) {
    return [state] { return std::make_unique<FakeBrowser>(state); };
  }
  ~FakeBrowser() override {
    const std::lock_guard lock(state_->mutex);
    state_->started = false;
  }

  bool Start(Events events, QString* why) override {
    const std::lock_guard lock(state_->mutex);
    if (!state_->refusal.isEmpty()) {
      *why = state_->refusal;
      return false;
    }
    state_->events = std::move(events);
    state_->started = true;
    ++state_->starts;
    return true;
  }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace testing_support
