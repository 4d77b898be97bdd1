// The commands of the queue menu.

#include "shell/main_unit.h"

void TMain::DeleteAllJobsMenuClick(QObject*) {}
void TMain::DeleteThisQueueMenuClick(QObject*) {}
void TMain::MoveThisQueueToTheTopMenuClick(QObject*) {}
void TMain::QueueMenu_ShowExpandedClick(QObject*) {}
void TMain::QueueMenu_CanSubmitJobs_MenuClick(QObject*) {}
void TMain::QueueMenu_HoldQueue_MenuClick(QObject*) {}
