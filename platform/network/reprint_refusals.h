#pragma once

#include <QString>

namespace network {

// Why a server would not print an ended job again, in the words every network uses for it.
enum class ReprintRefusal {
  NotEnded,   // the job has not ended yet
  FilesGone,  // the server no longer keeps the job's files
  Purged,     // the server no longer knows the job at all
};

QString ReprintRefusalText(ReprintRefusal refusal, const QString& id, const QString& queue);

}  // namespace network
