/*
 * Words the refusal to print a job again, one sentence per reason, naming the job and its queue.
 */
#include "platform/network/reprint_refusals.h"

namespace network {

QString ReprintRefusalText(ReprintRefusal refusal, const QString& id, const QString& queue) {
  switch (refusal) {
    case ReprintRefusal::NotEnded:
      // Both names go in with one arg call, so a "%2" inside a job id stays as it is.
      return QStringLiteral(
                 "Job %1 of the print queue %2 has not finished yet: it can be printed again once it has ended.")
          .arg(id, queue);
    case ReprintRefusal::FilesGone:
      return QStringLiteral("The print server no longer keeps the files of job %1 of the print queue %2: it cannot be "
                            "printed again.")
          .arg(id, queue);
    case ReprintRefusal::Purged:
      return QStringLiteral("The print server no longer knows job %1 of the print queue %2: it has been removed from "
                            "its history.")
          .arg(id, queue);
  }
  // Reached only by a value outside the enum.
  return {};
}

}  // namespace network
