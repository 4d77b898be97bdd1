#include "platform/ipp/request_worker.h"

#include "platform/network/server_wait.h"
#include "platform/network/trust_prompt.h"

namespace ipp {

RequestWorker::RequestWorker(ServerAddress address, Deadlines deadlines, std::shared_ptr<ReadCredentials> credentials,
                             WindowWait& wait, StrandPool& pool)
    : connection_(std::move(address), deadlines, Waiter::Window, std::move(credentials)), wait_(wait), strand_(pool) {
  // The questions are the window's: they are asked there while the window waits for the request.
  const auto onWindow = [this](auto ask) {
    return [this, ask](const auto& question) {
      decltype(ask(question)) answer{};
      wait_.OnWindow([&] { answer = ask(question); });
      return answer;
    };
  };
  connection_.AskPasswordsThrough(onWindow(network::AskPassword));
  connection_.AskTrustThrough(onWindow(network::AskTrust));
}

RequestWorker::~RequestWorker() {
  connection_.Interrupt();
  strand_.Close();
}

void RequestWorker::Perform(const std::function<void(IppConnection&)>& work) {
  const network::ServerWait shown;
  {
    const std::lock_guard lock(mutex_);
    // Only a nested loop of the window's own wait could ask while a request runs.
    if (performing_)
      throw network::Failure(
          QStringLiteral("The program is still waiting for the print server %1.").arg(connection_.Address().tree));
    performing_ = true;
    failure_ = nullptr;
    done_ = false;
  }
  // The work stays on this thread's stack until the wait below has seen it done.
  strand_.Post([this, &work] {
    std::exception_ptr failure;
    try {
      work(connection_);
    } catch (...) {
      failure = std::current_exception();
    }
    const std::lock_guard lock(mutex_);
    failure_ = std::move(failure);  // this thread keeps no share of it once the window may have it
    done_ = true;
    wait_.Wake();
  });
  wait_.Until(
      [this] {
        const std::lock_guard lock(mutex_);
        return done_;
      },
      QDeadlineTimer(QDeadlineTimer::Forever));
  std::exception_ptr failure;
  {
    const std::lock_guard lock(mutex_);
    performing_ = false;
    failure = std::exchange(failure_, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace ipp
