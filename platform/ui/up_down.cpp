/*
 * Steps a whole number up or down by a pair of arrow buttons, or by the Up and Down keys pressed
 * here or in an attached line edit. Clicks and keys alike end in Step, which starts from the
 * edit's number when it can read one, keeps the result in the range and writes it back.
 */
#include "platform/ui/up_down.h"

#include "platform/ui/error_report.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace ui {

TUpDown::TUpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  setFocusPolicy(Qt::TabFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (auto [button, arrow, name, delta] :
       {std::tuple{up_, Qt::UpArrow, "Up", 1}, std::tuple{down_, Qt::DownArrow, "Down", -1}}) {
    button->setArrowType(arrow);
    button->setAccessibleName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(button);
    // The step is copied into the handler, since the loop's variables are gone by the time of a
    // click.
    connect(button, &QToolButton::clicked, this, Handler_([this, d = delta] { Step(d); }));
  }
}

void TUpDown::SetAssociate(QLineEdit* edit) {
  if (associate_) associate_->removeEventFilter(this);
  associate_ = edit;
  if (associate_) associate_->installEventFilter(this);
}

// Needs min <= max, as std::clamp does. The position stays as it is until the next Step brings it
// into the new range.
void TUpDown::SetRange(int min, int max) {
  min_ = min;
  max_ = max;
}

void TUpDown::Step(int delta) {
  if (associate_) {
    bool ok = false;
    const int shown = associate_->text().toInt(&ok);
    // A typed number replaces the stored position; other text leaves it. With a range of 0 to 10,
    // typing 25 and stepping up gives 10, then 11, which becomes 0 when wrapping and 10 otherwise.
    if (ok) position_ = std::clamp(shown, min_, max_);
  }
  int next = position_ + delta;
  if (next > max_) next = wrap_ ? min_ : max_;
  if (next < min_) next = wrap_ ? max_ : min_;
  position_ = next;
  if (associate_) associate_->setText(QString::number(position_));
}

bool TUpDown::StepByKey(int key) {
  if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
  Guarded([&] { Step(key == Qt::Key_Up ? 1 : -1); });
  return true;
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
  // The event type first: while the edit is being destroyed it must not be looked at as an edit.
  if (event->type() == QEvent::KeyPress && watched == associate_ && StepByKey(static_cast<QKeyEvent*>(event)->key()))
    return true;
  return QWidget::eventFilter(watched, event);
}

void TUpDown::keyPressEvent(QKeyEvent* event) {
  if (!StepByKey(event->key())) QWidget::keyPressEvent(event);
}

void TUpDown::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  ShowFocus(true);
}

void TUpDown::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  ShowFocus(false);
}

void TUpDown::ShowFocus(bool focused) {
  // The buttons never take focus themselves, so their colour shows it; starting from the widget's
  // own palette undoes the highlight.
  QPalette shown = palette();
  if (focused) shown.setColor(QPalette::Button, shown.color(QPalette::Highlight));
  for (QToolButton* button : {up_, down_}) button->setPalette(shown);
}

}  // namespace ui
