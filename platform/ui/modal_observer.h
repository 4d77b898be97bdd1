#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace ui {

enum class Icon { None, Information, Warning, Error, Question };
enum class ModalKind { MessageBox, OwnerlessBox, Dialog, Menu };

// What a box, dialog or menu shows, reported to the observer from inside its own nested loop.
struct ModalWindow {
  ModalKind kind = ModalKind::MessageBox;
  QString caption;
  QString text;
  Icon icon = Icon::None;
  QStringList buttons;
  QWidget* widget = nullptr;  // the QMessageBox, QDialog or QMenu itself
};

// A seam for tests: when set, the observer hears of every modal window once it is up and its loop
// runs, and may answer it there (see the Answer functions) or leave it open for later.
using ModalObserver = std::function<void(const ModalWindow&)>;
void SetModalObserver(ModalObserver observer);

// Called by the showing code: reports the window as soon as its nested loop runs.
void ReportModalLater(ModalWindow window);

}  // namespace ui
