#pragma once

#include <QDialog>

#include <cstdint>

class QFrame;
class QLabel;
class QPushButton;
class QShowEvent;

namespace ui {
class TTimer;
}

// The self-closing notice box: one text and a Close button; it closes itself a given number of
// seconds after it appeared. One instance lives from start-up to exit and is reused.
class TTimeOutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TTimeOutBox(QWidget* mainWindow);

  // Shows `text` modally and returns when the box has closed, by hand or after about
  // 100 ms + `seconds` s. 0 keeps it open until closed by hand. Seconds are held within
  // 0 to kLongestSeconds, so that the time-out in milliseconds fits a signed 32-bit integer.
  void ShowTimeOutBox(const QString& text, int seconds);

  static constexpr int kLongestSeconds = 2147483;

  // The box's controls, in their layout's order.
  QFrame* Panel1;
  QLabel* Text;
  QPushButton* CloseButton;
  ui::TTimer* TimeOutTimer;

  // The time-out of the current showing in milliseconds.
  std::int32_t TimeOutMs = 0;

  // Handlers.
  void FormShow();
  void TimeOutTimerTimer();
  void CloseButtonClick();

 protected:
  void showEvent(QShowEvent* event) override;
};
