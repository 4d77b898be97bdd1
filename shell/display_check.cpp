/*
 * Ends the process with a message on standard error when no display can be used. Between
 * CatchFailedDisplay and DisplayOpened a Qt message handler holds back the platform's messages and
 * turns a fatal one into an exit. The handler is a plain function without an object, so the file's
 * variables carry its state.
 */
#include "shell/display_check.h"

#include "shell/command_line.h"
#include "shell/usage_text.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

bool usageAsked = false;
QtMessageHandler qtHandler = nullptr;
QString platformComplaint;  // what the platform last said while opening

[[noreturn]] void End(bool asksForUsage, const QString& why) {
  if (asksForUsage) {
    std::fprintf(stderr, "%s\n", qPrintable(UsageText().replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
    std::fflush(stderr);
    // _Exit runs no destructors or exit handlers and need not flush streams, hence the fflush
    // before it.
    std::_Exit(1);
  }
  std::fprintf(stderr, "spoolwarden: %s\n", qPrintable(why));
  std::fflush(stderr);
  std::_Exit(2);
}

// While the platform opens, its complaints about the display are summed up in one line.
void OnStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    End(usageAsked,
        QStringLiteral("the display cannot be opened: %1")
            .arg(platformComplaint.isEmpty() ? message.section(QLatin1Char('\n'), 0, 0) : platformComplaint));
  }
  if (context.category && qstrncmp(context.category, "qt.qpa.", 7) == 0) {
    // Only the first complaint is kept, as the cause to print if a fatal message follows.
    if (platformComplaint.isEmpty()) platformComplaint = message;
    return;
  }
  qtHandler(type, context, message);
}

}  // namespace

DisplayCheck::DisplayCheck(const QStringList& arguments) : asksForUsage_(TCommandLine(arguments).AsksForUsage()) {}

bool DisplayCheck::DisplayNamed() {
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void DisplayCheck::EndWithoutDisplay() const {
  End(asksForUsage_, QStringLiteral("no display to show the window on: DISPLAY and WAYLAND_DISPLAY are not set"));
}

void DisplayCheck::CatchFailedDisplay() const {
  // Set before the handler goes in, because the handler reads it on a fatal message.
  usageAsked = asksForUsage_;
  qtHandler = qInstallMessageHandler(&OnStartMessage);
}

void DisplayCheck::DisplayOpened() { qInstallMessageHandler(qtHandler); }

QStringList ArgumentsOf(int argc, char** argv) {
  QStringList arguments;
  for (int at = 0; at < argc; ++at) arguments << QString::fromLocal8Bit(argv[at]);
  return arguments;
}
