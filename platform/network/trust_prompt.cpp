/*
 * Keeps the one prompt of the process and puts certificate questions to it.
 */
#include "platform/network/trust_prompt.h"

#include "platform/network/server_wait.h"

namespace network {
namespace {
TrustPrompt& Installed() {
  static TrustPrompt prompt;
  return prompt;
}
}  // namespace

void SetTrustPrompt(TrustPrompt prompt) { Installed() = std::move(prompt); }

bool AskTrust(const TrustQuestion& question) {
  if (!Installed()) return false;
  // Lives until the answer is returned, so the busy indicator stays away throughout.
  const WaitPause asking;
  return Installed()(question);
}

}  // namespace network
