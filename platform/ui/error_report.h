#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

namespace ui {

// The application's general error report: a failure that escapes an event handler is shown in an
// error box captioned with the application's title, and the program goes on.
void ReportFailure(const std::exception& failure);
void ReportFailure(const QString& message);

// Runs an event handler so that whatever it throws reaches the general error report instead of
// unwinding through the toolkit.
template <typename Handler>
void Guarded(Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& failure) {
    ReportFailure(failure);
  }
}

// Wraps a handler for connecting to a signal; the handler may take the signal's arguments or none.
template <typename Handler>
auto Handler_(Handler handler) {
  return [handler = std::move(handler)](auto&&... args) mutable {
    Guarded([&] {
      if constexpr (std::is_invocable_v<Handler&, decltype(args)...>) {
        handler(std::forward<decltype(args)>(args)...);
      } else {
        handler();
      }
    });
  };
}

// The last line of defence for failures thrown from event overrides (mouse, drag and drop) rather
// than from connected handlers.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ui
