#include "platform/network/password_prompt.h"

#include "platform/network/server_wait.h"

#include <QCoreApplication>
#include <QThread>

namespace network {
namespace {
PasswordPrompt& Installed() {
  static PasswordPrompt prompt;
  return prompt;
}

std::optional<PasswordAnswer> AskHere(const PasswordRequest& request) {
  if (!Installed()) return std::nullopt;
  const WaitPause asking;
  return Installed()(request);
}
}  // namespace

void SetPasswordPrompt(PasswordPrompt prompt) { Installed() = std::move(prompt); }

std::optional<PasswordAnswer> AskPassword(const PasswordRequest& request) {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || QThread::currentThread() == application->thread()) return AskHere(request);
  // The question is the window's: a network thread hands it over and waits for the answer, while
  // the window's thread, waiting for that request, runs its event loop.
  std::optional<PasswordAnswer> answer;
  QMetaObject::invokeMethod(application, [&] { answer = AskHere(request); }, Qt::BlockingQueuedConnection);
  return answer;
}

}  // namespace network
