#include "platform/ipp/request_worker.h"

#include "platform/network/server_wait.h"
#include "platform/network/trust_prompt.h"

namespace ipp {

RequestWorker::RequestWorker(ServerAddress address, Deadlines deadlines, std::shared_ptr<ReadCredentials> credentials,
                             WindowWait& wait)
    : connection_(std::move(address), deadlines, Waiter::Window, std::move(credentials)),
      wait_(wait),
      thread_([this] { Serve(); }) {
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
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  connection_.Interrupt();
  thread_.join();
}

void RequestWorker::Perform(const std::function<void(IppConnection&)>& work) {
  const network::ServerWait shown;
  {
    const std::lock_guard lock(mutex_);
    // Only a nested loop of the window's own wait could ask while a request runs.
    if (job_)
      throw network::Failure(QStringLiteral("The program is still waiting for the print server %1.")
                                 .arg(connection_.Address().tree));
    job_ = &work;
    failure_ = nullptr;
    done_ = false;
  }
  wake_.notify_all();
  wait_.Until(
      [this] {
        const std::lock_guard lock(mutex_);
        return done_;
      },
      QDeadlineTimer(QDeadlineTimer::Forever));
  std::exception_ptr failure;
  {
    const std::lock_guard lock(mutex_);
    job_ = nullptr;
    failure = std::exchange(failure_, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

void RequestWorker::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || (job_ && !done_); });
    if (stopping_) return;
    const auto* job = job_;
    lock.unlock();
    std::exception_ptr failure;
    try {
      (*job)(connection_);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    failure_ = failure;
    done_ = true;
    wait_.Wake();
  }
}

}  // namespace ipp
