#pragma once

#include <QString>
#include <QStringView>

namespace network {

// The words a network gives as a job's status (Job::status). Description files may give others.
namespace status {
inline const QString kReady = QStringLiteral("Ready");
inline const QString kPrinting = QStringLiteral("Printing");
inline const QString kUserHold = QStringLiteral("User Hold");
inline const QString kOperatorHold = QStringLiteral("Operator Hold");
inline const QString kAdding = QStringLiteral("Adding");  // still being sent by its user
inline const QString kStopped = QStringLiteral("Stopped");
inline const QString kCancelled = QStringLiteral("Cancelled");
inline const QString kAborted = QStringLiteral("Aborted");
inline const QString kCompleted = QStringLiteral("Completed");
inline const QString kUnknown = QStringLiteral("Unknown");
}  // namespace status

// What a status says of its job, as far as anyone shows it.
enum class JobState { Printing, Ready, Held, Other };

// The state a status stands for: the first of "Print", "Ready" and "Hold" that it contains, in
// this order and in this case; Other when it contains none. So every word above, and a word of a
// description file such as "Print on Hold", has one state.
JobState StateOfStatus(QStringView status);

}  // namespace network
