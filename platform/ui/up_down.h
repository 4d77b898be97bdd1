#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace ui {

// Up-down arrows attached to an edit box: each step reads the number in the box, moves it by one
// within the range (wrapping around at the ends when asked to) and writes it back without
// thousands separators. The arrow keys in the edit box step it too, and so do they while the
// arrows themselves have the focus: they are a tab stop of their own.
class TUpDown : public QWidget {
  Q_OBJECT
 public:
  explicit TUpDown(QWidget* parent = nullptr);

  void SetAssociate(QLineEdit* edit);
  void SetRange(int min, int max);
  void SetWrap(bool wrap) { wrap_ = wrap; }
  int Position() const { return position_; }
  void SetPosition(int position) { position_ = position; }

  // One step up (+1) or down (-1), as a click on an arrow.
  void Step(int delta);

  bool eventFilter(QObject* watched, QEvent* event) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Arrow keys step; true when the key was one.
  bool StepByKey(int key);
  // The arrows show the highlight colour while they have the focus.
  void ShowFocus(bool focused);

  QPointer<QLineEdit> associate_;
  QToolButton* up_;
  QToolButton* down_;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  bool wrap_ = false;
};

}  // namespace ui
