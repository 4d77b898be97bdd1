#pragma once

#include <QDialog>

// The self-closing notice box.
class TTimeOutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TTimeOutBox(QWidget* mainWindow);
  void ShowTimeOutBox(const QString& text, int seconds);
};
