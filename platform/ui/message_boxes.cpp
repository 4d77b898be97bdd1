#include "platform/ui/message_boxes.h"

#include "text/safe_text.h"
#include "text/shown_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>

namespace ui {
namespace {

Q_LOGGING_CATEGORY(UiLog, "spoolwarden.ui", QtFatalMsg)

QMessageBox::Icon ToQt(Icon icon) {
  switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQt(Buttons buttons) {
  switch (buttons) {
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::Ok: break;
  }
  return QMessageBox::Ok;
}

Answer FromQt(int button) {
  switch (button) {
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Ok;
  }
}

QMessageBox::StandardButton ToQt(Answer answer) {
  switch (answer) {
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    case Answer::Ok: break;
  }
  return QMessageBox::Ok;
}

ModalWindow Describe(QMessageBox& box, ModalKind kind, Icon icon) {
  ModalWindow window{kind, box.windowTitle(), box.text(), icon, {}, &box};
  for (QAbstractButton* button : box.buttons()) window.buttons << button->text();
  return window;
}

void Prepare(QMessageBox& box, const QString& text, const QString& caption, Icon icon, Buttons buttons) {
  if (icon == Icon::Error) qCWarning(UiLog).noquote() << "Error box" << caption << "says:" << text.simplified();
  box.setWindowTitle(text::ShownLine(text::SafeText(caption)));  // a queue's name, as the server may give it
  box.setText(text::ShownText(text));
  box.setTextFormat(Qt::PlainText);
  box.setIcon(ToQt(icon));
  box.setStandardButtons(ToQt(buttons));
  // Escape answers the box as its last button would (OK for a box that has nothing else).
  const auto escape = buttons == Buttons::Ok         ? QMessageBox::Ok
                      : buttons == Buttons::OkCancel ? QMessageBox::Cancel
                                                     : QMessageBox::No;
  box.setEscapeButton(escape);
}

}  // namespace

Answer MessageBox(const QString& text, const QString& caption, Icon icon, Buttons buttons) {
  QMessageBox box(QApplication::activeWindow());
  Prepare(box, text, caption, icon, buttons);
  box.setWindowModality(Qt::ApplicationModal);
  ReportModalLater(Describe(box, ModalKind::MessageBox, icon));
  return FromQt(box.exec());
}

Answer OwnerlessBox(const QString& text, const QString& caption, Icon icon, Buttons buttons) {
  // A modal window blocks every window that is not its own, so a box shown while one runs (a
  // dialog, a file chooser, another box) belongs to it, as a window of its own that blocks
  // nothing: the user can answer the box and go on using the window under it.
  QPointer<QMessageBox> box = new QMessageBox(QApplication::activeModalWidget());
  Prepare(*box, text, caption, icon, buttons);
  // A box is application-modal until told otherwise.
  box->setWindowModality(Qt::NonModal);
  QEventLoop loop;
  // Until the user answers, the answer is Escape's.
  int result = box->standardButton(box->escapeButton());
  QObject::connect(box, &QMessageBox::finished, &loop, [&](int button) {
    result = button;
    loop.quit();
  });
  // Should the window it belongs to go first, the box goes with it.
  QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
  box->show();
  ReportModalLater(Describe(*box, ModalKind::OwnerlessBox, icon));
  loop.exec();
  delete box;
  return FromQt(result);
}

void PressBoxButton(QWidget* widget, Answer answer) {
  auto* box = qobject_cast<QMessageBox*>(widget);
  if (!box) return;
  if (QAbstractButton* button = box->button(ToQt(answer))) button->click();
}

}  // namespace ui
