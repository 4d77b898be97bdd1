/*
 * Matches by substring in a fixed order, so "User Hold" gives Held and "Stopped" gives Other.
 */
#include "platform/network/job_status.h"

namespace network {

JobState StateOfStatus(QStringView status) {
  if (status.contains(u"Print")) return JobState::Printing;
  if (status.contains(u"Ready")) return JobState::Ready;
  if (status.contains(u"Hold")) return JobState::Held;
  return JobState::Other;
}

}  // namespace network
