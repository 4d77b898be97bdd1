#include "monitor/node_descriptions.h"

#include "platform/network/job_status.h"

#include <QStringList>

QString JobNodeDescription(const QString& status) {
  switch (network::StateOfStatus(status)) {
    case network::JobState::Printing: return QStringLiteral("printing");
    case network::JobState::Ready: return QStringLiteral("ready");
    case network::JobState::Held: return QStringLiteral("held");
    case network::JobState::Other: break;
  }
  return status;
}

QString QueueNodeDescription(bool paused, bool acceptsJobs, int jobs) {
  QStringList parts;
  if (paused) parts << QStringLiteral("paused");
  if (!acceptsJobs) parts << QStringLiteral("closed to new jobs");
  if (jobs == 0) parts << QStringLiteral("no jobs");
  else if (jobs == 1) parts << QStringLiteral("1 job");
  else parts << QStringLiteral("%1 jobs").arg(jobs);
  return parts.join(QStringLiteral(", "));
}
