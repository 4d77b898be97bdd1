#include "tests/support/log_capture.h"

#include <QLoggingCategory>

namespace testing_support {
namespace {

// The capture that records, held while a line is recorded: a line another thread writes as the
// capture ends is either recorded before it ends or not at all.
QMutex recording;
LogCapture* current = nullptr;

}  // namespace

LogCapture::LogCapture(const QString& rules) {
  {
    const QMutexLocker lock(&recording);
    current = this;
  }
  previous_ = qInstallMessageHandler(&LogCapture::Record);
  QLoggingCategory::setFilterRules(rules);
}

LogCapture::~LogCapture() {
  QLoggingCategory::setFilterRules({});
  qInstallMessageHandler(previous_);
  const QMutexLocker lock(&recording);
  current = nullptr;
}

void LogCapture::Record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  QtMessageHandler previous = nullptr;
  {
    const QMutexLocker held(&recording);
    LogCapture* capture = current;
    if (!capture) return;
    const QLatin1String category(context.category ? context.category : "");
    if (category.startsWith(QLatin1String("spoolwarden."))) {
      const QMutexLocker lock(&capture->mutex_);
      capture->lines_ << category + QStringLiteral(": ") + message;
      return;
    }
    previous = capture->previous_;
  }
  if (previous) previous(type, context, message);
}

QStringList LogCapture::Lines() const {
  const QMutexLocker lock(&mutex_);
  return lines_;
}

QStringList LogCapture::LinesWith(const QString& text) const { return Lines().filter(text); }

}  // namespace testing_support
