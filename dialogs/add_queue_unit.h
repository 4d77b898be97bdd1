#pragma once

#include <QDialog>

class TMain;

// The Add Print Queue dialog.
class TAddQueueForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAddQueueForm(TMain& main);
};
