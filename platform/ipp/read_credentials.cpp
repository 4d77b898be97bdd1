/*
 * Holds at most one user and password under a mutex, so that each call replaces, copies or drops
 * the two together.
 */
#include "platform/ipp/read_credentials.h"

namespace ipp {

void Wipe(QByteArray& secret) {
  secret.fill('\0');
  secret.clear();
}

void Wipe(QString& secret) {
  secret.fill(QChar(u'\0'));
  secret.clear();
}

void ReadCredentials::Keep(Given given) {
  const std::lock_guard lock(mutex_);
  if (given_) Wipe(given_->basic);
  given_ = std::move(given);
}

std::optional<ReadCredentials::Given> ReadCredentials::Get() {
  const std::lock_guard lock(mutex_);
  // A copy, since given_ may change once the lock is released.
  return given_;
}

void ReadCredentials::Forget(const QByteArray& basic) {
  const std::lock_guard lock(mutex_);
  if (!given_ || given_->basic != basic) return;
  Wipe(given_->basic);
  given_.reset();
}

}  // namespace ipp
