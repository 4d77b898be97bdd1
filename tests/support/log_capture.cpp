#include "tests/support/log_capture.h"

#include <QLoggingCategory>

#include <atomic>

namespace testing_support {
namespace {

std::atomic<LogCapture*> current = nullptr;

}  // namespace

LogCapture::LogCapture(const QString& rules) {
  current = this;
  previous_ = qInstallMessageHandler(&LogCapture::Record);
  QLoggingCategory::setFilterRules(rules);
}

LogCapture::~LogCapture() {
  QLoggingCategory::setFilterRules({});
  qInstallMessageHandler(previous_);
  current = nullptr;
}

void LogCapture::Record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  LogCapture* capture = current;
  if (!capture) return;
  const QLatin1String category(context.category ? context.category : "");
  if (!category.startsWith(QLatin1String("spoolwarden."))) {
    if (capture->previous_) capture->previous_(type, context, message);
    return;
  }
  const QMutexLocker lock(&capture->mutex_);
  capture->lines_ << category + QStringLiteral(": ") + message;
}

QStringList LogCapture::Lines() const {
  const QMutexLocker lock(&mutex_);
  return lines_;
}

QStringList LogCapture::LinesWith(const QString& text) const { return Lines().filter(text); }

}  // namespace testing_support
