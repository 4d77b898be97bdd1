/*
 * Keeps one replaceable prompt for the process and puts each password question to it, with the
 * wait indicator hidden until the answer is back.
 */
#include "platform/network/password_prompt.h"

#include "platform/network/server_wait.h"

namespace network {
namespace {
PasswordPrompt& Installed() {
  static PasswordPrompt prompt;
  return prompt;
}
}  // namespace

void SetPasswordPrompt(PasswordPrompt prompt) { Installed() = std::move(prompt); }

std::optional<PasswordAnswer> AskPassword(const PasswordRequest& request) {
  if (!Installed()) return std::nullopt;
  const WaitPause asking;
  return Installed()(request);
}

}  // namespace network
