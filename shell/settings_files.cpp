// Settings files: saving and loading the watched queues and the update period.

#include "shell/main_unit.h"

void TMain::SaveButtonClick() {}
void TMain::LoadButtonClick() {}
void TMain::LoadSettings(const QString&) {}
