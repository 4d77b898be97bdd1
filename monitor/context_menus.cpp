// The context menus of the queue tree.

#include "shell/main_unit.h"

#include <QAction>
#include <QMenu>

namespace {

QAction* NewItem(QMenu* menu, const QString& caption, const char* name) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(QLatin1String(name));
  return item;
}

QAction* NewCheckItem(QMenu* menu, const QString& caption, const char* name) {
  QAction* item = NewItem(menu, caption, name);
  item->setCheckable(true);
  return item;
}

}  // namespace

void TMain::CreateMenus() {
  JobMenu = new QMenu(this);
  JobMenu->setObjectName(QStringLiteral("JobMenu"));
  JobMenuDelete = NewItem(JobMenu, QStringLiteral("Delete"), "JobMenuDelete");
  JobMenu->setDefaultAction(JobMenuDelete);
  JobMenuInfo = NewItem(JobMenu, QStringLiteral("Info"), "JobMenuInfo");
  JobMenuRelease = NewItem(JobMenu, QStringLiteral("Release"), "JobMenuRelease");
  JobMenuHold = NewItem(JobMenu, QStringLiteral("Hold"), "JobMenuHold");

  QueueMenu = new QMenu(this);
  QueueMenu->setObjectName(QStringLiteral("QueueMenu"));
  DeleteAllJobsMenu = NewItem(QueueMenu, QStringLiteral("Delete all Jobs"), "DeleteAllJobsMenu");
  QueueMenu->setDefaultAction(DeleteAllJobsMenu);
  DeleteThisQueueMenu = NewItem(QueueMenu, QStringLiteral("Remove Queue"), "DeleteThisQueueMenu");
  MoveThisQueueToTheTopMenu = NewItem(QueueMenu, QStringLiteral("Move Queue to Top"), "MoveThisQueueToTheTopMenu");
  QueueMenu_ShowExpanded = NewCheckItem(QueueMenu, QStringLiteral("Show Jobs in this Queue"), "QueueMenu_ShowExpanded");
  xx_empty = QueueMenu->addSeparator();
  xx_empty->setObjectName(QStringLiteral("xx_empty"));
  xx_empty->setEnabled(false);
  QueueMenu_CanSubmitJobs_Menu = NewCheckItem(QueueMenu, QStringLiteral("Users Can Submit Jobs"), "QueueMenu_CanSubmitJobs_Menu");
  QueueMenu_HoldQueue_Menu = NewCheckItem(QueueMenu, QStringLiteral("Queue is Paused"), "QueueMenu_HoldQueue_Menu");
  xxxx_empty = QueueMenu->addSeparator();
  xxxx_empty->setObjectName(QStringLiteral("xxxx_empty"));
  xxx_empty = QueueMenu->addSeparator();
  xxx_empty->setObjectName(QStringLiteral("xxx_empty"));
  QueueMenu_Info_fullname = NewItem(QueueMenu, QString(), "QueueMenu_Info_fullname");
  QueueMenu_Info_Description = NewItem(QueueMenu, QString(), "QueueMenu_Info_Description");
  QueueMenu_Info_Server = NewItem(QueueMenu, QString(), "QueueMenu_Info_Server");
}

void TMain::TreeView1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

void TMain::OnEmptyMenuClick(QObject*) { MenuOpen = false; }

void TMain::RunMenuCommand(QAction*) {}
