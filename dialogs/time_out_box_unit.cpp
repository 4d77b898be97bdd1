#include "dialogs/time_out_box_unit.h"

TTimeOutBox::TTimeOutBox(QWidget* mainWindow) : QDialog(mainWindow) {}

void TTimeOutBox::ShowTimeOutBox(const QString&, int) {}
