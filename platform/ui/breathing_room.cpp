/*
 * Runs pending events other than user input, restarting the clock only after they finish.
 */
#include "platform/ui/breathing_room.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace ui {

void BreathingRoom::Breathe() {
  if (since_.elapsed() < kEveryMs) return;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  since_.restart();
}

}  // namespace ui
