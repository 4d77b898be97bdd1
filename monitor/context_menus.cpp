// The context menus of the queue tree.

#include "monitor/main_unit.h"

#include "platform/network/print_network.h"
#include "platform/ui/modal_windows.h"
#include "text/nds_utils.h"
#include "text/safe_text.h"
#include "text/shown_text.h"

#include <QAction>
#include <QMenu>

#include <cstdlib>
#include <utility>
#include <vector>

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

// Pops a menu up and gives the chosen item. The toolkit turns a chosen check item over by
// itself; the commands do that at their own step, so the marks are put back as they were read.
QAction* PopupKeepingCheckMarks(QMenu& menu, QPoint topLeft) {
  std::vector<std::pair<QAction*, bool>> marks;
  for (QAction* item : menu.actions())
    if (item->isCheckable()) marks.emplace_back(item, item->isChecked());
  QAction* chosen = ui::ExecPopup(menu, topLeft);
  for (const auto& [item, checked] : marks) item->setChecked(checked);
  return chosen;
}

// A value from the network shown in a menu caption, shown safely: an ampersand stands for itself,
// not for a shortcut letter.
QString CaptionValue(const QString& value) {
  return text::ShownLine(text::SafeText(value)).replace(QLatin1Char('&'), QLatin1String("&&"));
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
  // The layout has two separator lines in a row before the information lines.
  QueueMenu->setSeparatorsCollapsible(false);
  DeleteThisQueueMenu = NewItem(QueueMenu, QStringLiteral("Remove Queue"), "DeleteThisQueueMenu");
  MoveThisQueueToTheTopMenu = NewItem(QueueMenu, QStringLiteral("Move Queue to Top"), "MoveThisQueueToTheTopMenu");
  QueueMenu_ShowExpanded = NewCheckItem(QueueMenu, QStringLiteral("Show Jobs in this Queue"), "QueueMenu_ShowExpanded");
  xx_empty = QueueMenu->addSeparator();
  xx_empty->setObjectName(QStringLiteral("xx_empty"));
  xx_empty->setEnabled(false);
  QueueMenu_CanSubmitJobs_Menu = NewCheckItem(QueueMenu, QStringLiteral("Users Can Submit Jobs"),
                                              "QueueMenu_CanSubmitJobs_Menu");
  QueueMenu_HoldQueue_Menu = NewCheckItem(QueueMenu, QStringLiteral("Queue is Paused"), "QueueMenu_HoldQueue_Menu");
  xxxx_empty = QueueMenu->addSeparator();
  xxxx_empty->setObjectName(QStringLiteral("xxxx_empty"));
  xxx_empty = QueueMenu->addSeparator();
  xxx_empty->setObjectName(QStringLiteral("xxx_empty"));
  QueueMenu_Info_fullname = NewItem(QueueMenu, QString(), "QueueMenu_Info_fullname");
  QueueMenu_Info_Description = NewItem(QueueMenu, QString(), "QueueMenu_Info_Description");
  QueueMenu_Info_Server = NewItem(QueueMenu, QString(), "QueueMenu_Info_Server");
  QueueMenu_Info_Certificate = NewItem(QueueMenu, QString(), "QueueMenu_Info_Certificate");
  QueueMenu_Info_Certificate->setVisible(false);
  QueueMenu_CompletedJobs = NewItem(QueueMenu, QStringLiteral("Completed Jobs..."), "QueueMenu_CompletedJobs");
}

void TMain::TreeView1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int X, int Y) {
  if (button != Qt::RightButton) return;
  const QPoint at(X, Y);
  TreeView1->viewport()->repaint();
  // The whole row counts, the expand button and the indentation included.
  TTreeNode* node = TreeView1->NodeAt(at);
  TreeView1->SetSelected(node);
  if (!node) return;
  if (!ui::OnItem(TreeView1->HitTestAt(at))) return;

  const QPoint popupAt(frameGeometry().left() + TreeView1->x() + X,
                       frameGeometry().top() + TreeView1->y() + Y + std::abs(font().pixelSize()));
  QMenu* menu = JobMenu;
  if (node->Level() > 0) {
    if (QueueData(node->Parent())->Busy) return;
    MenuOpen = true;
  } else {
    TQueueNodeData* queue = QueueData(node);
    if (queue->Busy) return;
    MenuOpen = true;
    NWQ->SetFullName(queue->FullName);
    QueueMenu_CanSubmitJobs_Menu->setChecked(NWQ->CanSubmitJobs() != 0);
    QueueMenu_HoldQueue_Menu->setChecked(NWQ->IsHeld() != 0);
    QueueMenu_Info_fullname->setText(QStringLiteral("Full Name:\t") + CaptionValue(queue->DottedName));
    QueueMenu_Info_Description->setText(QStringLiteral("Description:\t") + CaptionValue(NWQ->Description()));
    QueueMenu_Info_Server->setText(QStringLiteral("Server:\t") + CaptionValue(NDSPathToDotted(NWQ->HostServer())));
    // What the server's certificate is trusted for, where it has one.
    const QString certificate = network::CertificateOfQueue(queue->FullName);
    QueueMenu_Info_Certificate->setText(QStringLiteral("Certificate:\t") + CaptionValue(certificate));
    QueueMenu_Info_Certificate->setVisible(!certificate.isEmpty());
    QueueMenu_ShowExpanded->setChecked(queue->Expanded);
    menu = QueueMenu;
  }
  // Ticks keep running while the menu is open. The one pass that re-reads then, the halt
  // warning's, points the control at every queue in turn; its box closes the menu, so no command
  // chosen afterwards can act on the queue the control was left at.
  if (QAction* chosen = PopupKeepingCheckMarks(*menu, popupAt)) RunMenuCommand(chosen);
}

void TMain::OnEmptyMenuClick(QObject*) { MenuOpen = false; }

void TMain::RunMenuCommand(QAction* chosen) {
  using Command = void (TMain::*)();
  const std::pair<QAction*, Command> commands[] = {
      {JobMenuDelete, &TMain::DeleteJob},
      {JobMenuInfo, &TMain::JobMenuInfoClick},
      {JobMenuRelease, &TMain::JobMenuReleaseClick},
      {JobMenuHold, &TMain::JobMenuHoldClick},
      {DeleteAllJobsMenu, &TMain::DeleteAllJobsMenuClick},
      {DeleteThisQueueMenu, &TMain::DeleteThisQueueMenuClick},
      {MoveThisQueueToTheTopMenu, &TMain::MoveThisQueueToTheTopMenuClick},
      {QueueMenu_ShowExpanded, &TMain::QueueMenu_ShowExpandedClick},
      {QueueMenu_CanSubmitJobs_Menu, &TMain::QueueMenu_CanSubmitJobs_MenuClick},
      {QueueMenu_HoldQueue_Menu, &TMain::QueueMenu_HoldQueue_MenuClick},
      {QueueMenu_CompletedJobs, &TMain::QueueMenu_CompletedJobsClick},
  };
  for (const auto& [item, command] : commands)
    if (item == chosen) return (this->*command)();
  for (QAction* information :
       {QueueMenu_Info_fullname, QueueMenu_Info_Description, QueueMenu_Info_Server, QueueMenu_Info_Certificate})
    if (information == chosen) return OnEmptyMenuClick(chosen);
}
