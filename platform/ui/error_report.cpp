/*
 * Shows failures in an error box, whether passed in or caught by notify, which wraps event
 * delivery and reports the event as handled after a std::exception; other thrown types pass
 * through.
 */
#include "platform/ui/error_report.h"

#include "platform/ui/message_boxes.h"

namespace ui {

void ReportFailure(const QString& message) {
  MessageBox(message, QApplication::applicationName(), Icon::Error, Buttons::Ok);
}

void ReportFailure(const std::exception& failure) { ReportFailure(QString::fromUtf8(failure.what())); }

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& failure) {
    ReportFailure(failure);
    return true;
  }
}

}  // namespace ui
