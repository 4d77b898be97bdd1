/*
 * Compares successive reads of a queue to find the user's jobs that vanished, and remembers the
 * endings reported. Ended takes a job off the unsettled list and Read skips jobs whose ending is
 * kept, so either may come first.
 */
#include "platform/ipp/job_endings.h"

#include <algorithm>

namespace ipp {

void JobEndings::Read(const std::vector<network::Job>& before, const std::vector<network::Job>& now,
                      const QString& user) {
  for (const network::Job& job : before) {
    // The owner's name follows the last backslash: NDS:\\TREE\anna is compared as anna.
    if (job.owner.section(QLatin1Char('\\'), -1) != user || Known(job.id)) continue;
    const bool stays = std::any_of(now.begin(), now.end(),
                                   [&](const network::Job& still) { return still.id == job.id; });
    if (stays || std::find(unsettled_.begin(), unsettled_.end(), job.id) != unsettled_.end()) continue;
    unsettled_.push_back(job.id);
    if (static_cast<std::size_t>(unsettled_.size()) > kMostUnsettled) unsettled_.pop_front();
  }
}

void JobEndings::Ended(network::JobEnd end) {
  unsettled_.erase(std::remove(unsettled_.begin(), unsettled_.end(), end.id), unsettled_.end());
  // An earlier ending of the same job gives way, so each id is kept once, at the newest place.
  ended_.erase(
      std::remove_if(ended_.begin(), ended_.end(), [&](const network::JobEnd& kept) { return kept.id == end.id; }),
      ended_.end());
  ended_.push_back(std::move(end));
  if (static_cast<std::size_t>(ended_.size()) > kMostKept) ended_.pop_front();
}

std::optional<QString> JobEndings::TakeUnsettled() {
  if (unsettled_.empty()) return std::nullopt;
  QString id = std::move(unsettled_.front());
  unsettled_.pop_front();
  return id;
}

bool JobEndings::Known(const QString& id) const {
  return std::any_of(ended_.begin(), ended_.end(), [&](const network::JobEnd& end) { return end.id == id; });
}

}  // namespace ipp
