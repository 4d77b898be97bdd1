#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

namespace testing_support {

// Records what the program writes through Qt's logging to its own categories ("spoolwarden.*")
// while it lives, with the filter rules given, as QT_LOGGING_RULES would give them; no rules
// leave the program's defaults. Lines come as "category: text". Lines of other threads count too.
class LogCapture {
 public:
  explicit LogCapture(const QString& rules = {});
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  QStringList Lines() const;
  // The lines that contain `text`.
  QStringList LinesWith(const QString& text) const;

 private:
  static void Record(QtMsgType type, const QMessageLogContext& context, const QString& message);

  mutable QMutex mutex_;
  QStringList lines_;
  QtMessageHandler previous_ = nullptr;
};

}  // namespace testing_support
