#pragma once

#include "monitor/main_unit.h"
#include "tests/support/modal_answerer.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace testing_support {

// The program's windows as start-up makes them, with the given arguments (no program path), on
// whatever network is installed. The timer's ticks do not run until the test pumps the loop.
std::unique_ptr<TMain> StartProgram(const QStringList& arguments = {});
// The same with its timer stopped, so that passes come only when the test makes them, and its
// window shown at a fixed place (ShowMainWindow).
std::unique_ptr<TMain> StartProgramShown(const QStringList& arguments);

// Update passes of the window, each after the network's watchers caught up with their servers,
// with the event loop running between them, until `done` holds or `ms` passed; gives `done()`.
bool PassUntil(TMain& main, const std::function<bool()>& done, int ms);

// The texts of the tree: one line per node, job nodes indented by two blanks.
QStringList TreeTexts(const TMain& main);

}  // namespace testing_support
