/*
 * Counts nested waits so that the outermost one switches the indicator on and its end switches it
 * off; a pause hides it without touching the count.
 */
#include "platform/network/server_wait.h"

namespace network {
namespace {

WaitIndicator& Installed() {
  static WaitIndicator indicator;
  return indicator;
}

int depth = 0;  // window thread only

void Show(bool waiting) {
  if (Installed()) Installed()(waiting);
}

}  // namespace

void SetWaitIndicator(WaitIndicator indicator) { Installed() = std::move(indicator); }

ServerWait::ServerWait() {
  if (depth++ == 0) Show(true);
}

ServerWait::~ServerWait() {
  if (--depth == 0) Show(false);
}

bool Waiting() { return depth > 0; }

WaitPause::WaitPause() {
  if (depth > 0) Show(false);
}

// If the last wait ended during the pause, the indicator stays off.
WaitPause::~WaitPause() {
  if (depth > 0) Show(true);
}

}  // namespace network
