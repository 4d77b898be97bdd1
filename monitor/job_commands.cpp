// The commands of the job menu, and moving a job by drag and drop.

#include "shell/main_unit.h"

QString TMain::FindJob(TTreeNode*) { return {}; }
QString TMain::JobFlagsText(int) { return {}; }
void TMain::DeleteJob(QObject*) {}
void TMain::JobMenuInfoClick(QObject*) {}
void TMain::JobMenuReleaseClick(QObject*) {}
void TMain::JobMenuHoldClick(QObject*) {}
bool TMain::TreeView1DragOver(QPoint) { return false; }
void TMain::TreeView1DragDrop(QPoint) {}
