#pragma once

#include "platform/ipp/ipp_connection.h"
#include "platform/ipp/strand_pool.h"
#include "platform/ipp/window_wait.h"

#include <exception>
#include <functional>
#include <mutex>
#include <optional>

namespace ipp {

// Runs the window's requests to one print server (its commands, its first reads of queues,
// browsing) on a strand of the network's pool, over a connection of its own, while the window's
// thread waits in a WindowWait: the window paints and its timers tick, the user's input waits, a
// busy cursor shows. A password question goes to the window's thread. Every bound of the
// connection holds.
class RequestWorker {
 public:
  RequestWorker(ServerAddress address, Deadlines deadlines, std::shared_ptr<ReadCredentials> credentials,
                WindowWait& wait, StrandPool& pool);
  ~RequestWorker();
  RequestWorker(const RequestWorker&) = delete;
  RequestWorker& operator=(const RequestWorker&) = delete;

  // Runs `work` with the worker's connection and gives what it gives, or throws what it throws.
  template <typename Work>
  auto Run(Work work) -> decltype(work(std::declval<IppConnection&>())) {
    using Result = decltype(work(std::declval<IppConnection&>()));
    if constexpr (std::is_void_v<Result>) {
      Perform([&](IppConnection& connection) { work(connection); });
    } else {
      std::optional<Result> result;
      Perform([&](IppConnection& connection) { result.emplace(work(connection)); });
      return std::move(*result);
    }
  }

 private:
  void Perform(const std::function<void(IppConnection&)>& work);

  IppConnection connection_;  // the strand's tasks alone use it
  WindowWait& wait_;
  std::mutex mutex_;
  std::exception_ptr failure_;
  bool performing_ = false, done_ = false;
  Strand strand_;
};

}  // namespace ipp
