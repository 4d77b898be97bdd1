#pragma once

#include "control/NWPrtQAdmLib_TLB.h"
#include "monitor/update_schedule.h"
#include "platform/nwlib/nw_base.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/ui_timer.h"
#include "platform/ui/up_down.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;

class AttentionNotices;
class TAddQueueForm;
class TTimeOutBox;
namespace ui {
class TFormPlacement;
}

using ui::TTreeNode;

// What a queue node last showed of its queue's own state, so that a pass that reads the same
// leaves the node be.
struct TQueueShown {
  const TTreeNode* node = nullptr;  // the record passes to another node when its queue moves
  network::QueueState state;
  int jobNodes = 0;
  bool expanded = false;
};

// The record of a queue node.
struct TQueueNodeData {
  QString DottedName;
  QString FullName;
  QString DisplayName;
  bool Expanded = true;
  bool UseDefaults = true;
  bool Busy = false;
  std::optional<TQueueShown> Shown;
};

// The record of a job node.
struct TJobNodeData {
  QString JobID;
};

// The main window: the tree of watched queues and the buttons under it. One class, its members
// defined in the files of the subsystem they belong to; each group below names its file.
class TMain : public QWidget {
  Q_OBJECT
 public:
  // Builds the window and runs FormCreate with the program's arguments (argv, program first).
  // Throws when the print queue control cannot be created. Making and ending the window:
  // shell/main_form.cpp.
  explicit TMain(const QStringList& arguments);
  ~TMain() override;
  TMain(const TMain&) = delete;
  TMain& operator=(const TMain&) = delete;

  // Components, named as in the window's layout; made in shell/main_layout.cpp, the menus in
  // monitor/context_menus.cpp.
  ui::TTreeView* TreeView1;
  QLabel* InfoLabel;
  QCheckBox* AutoUpdate;
  QPushButton* UpdateButton;
  QPushButton* AddQueueButton;
  QPushButton* AboutButton;
  QLabel* Label2;
  QLineEdit* AutoUpdateTimeEdit;
  ui::TUpDown* UpdateTimeUpDown;
  QLabel* Label1;
  QPushButton* LoadButton;
  QPushButton* SaveButton;
  QPushButton* CloseButton;
  QStatusBar* StatusBar;
  ui::TTimer* Timer1;
  QMenu* JobMenu;
  QAction* JobMenuDelete;
  QAction* JobMenuInfo;
  QAction* JobMenuRelease;
  QAction* JobMenuHold;
  QMenu* QueueMenu;
  QAction* DeleteAllJobsMenu;
  QAction* DeleteThisQueueMenu;
  QAction* MoveThisQueueToTheTopMenu;
  QAction* QueueMenu_ShowExpanded;
  QAction* xx_empty;
  QAction* QueueMenu_CanSubmitJobs_Menu;
  QAction* QueueMenu_HoldQueue_Menu;
  QAction* xxxx_empty;
  QAction* xxx_empty;
  QAction* QueueMenu_Info_fullname;
  QAction* QueueMenu_Info_Description;
  QAction* QueueMenu_Info_Server;
  QAction* QueueMenu_Info_Certificate;  // shown for a queue of an encrypted server only
  QAction* QueueMenu_CompletedJobs;
  nwlib::TNWBase* NWBase_Main;
  QFileDialog* SaveDialog;
  QFileDialog* OpenDialog;
  std::unique_ptr<NWPrtQAdmLib_TLB::TNWPrtQAdm> NWQ;
  // The desktop notices of the watched queues; none under /KIOSK.
  std::unique_ptr<AttentionNotices> Attention;

  // Shared state; the period of automatic updating and the halt count are the schedule's.
  std::unique_ptr<TUpdateSchedule> Schedule;
  bool NoAutoAdd = false;
  bool MenuOpen = false;
  QStringList SettingsLines;

  // The windows created after this one at start-up.
  TAddQueueForm* AddQueueForm = nullptr;
  TTimeOutBox* TimeOutBox = nullptr;

  // Start-up and closing: shell/main_form.cpp.
  void FormCreate();
  void FormClose();
  void FormDestroy();
  void AboutWindow();
  void CloseButtonClick();
  void AddQueueButtonClick();

  // Settings files: shell/settings_files.cpp.
  void SaveButtonClick();
  void LoadButtonClick();
  void LoadSettings(const QString& fileName);

  // The queue list: monitor/queue_list.cpp. The user's own add reads the queue as it is now: a
  // server that failed a moment before is asked again, where the queues of a start-up and of a
  // settings file take what was last learnt of it, so that a silent server costs them one wait.
  TTreeNode* AddQueue(const QString& name, network::Reading firstRead = network::Reading::Kept);
  // Before the adds of a start-up or a settings file: the network may read all their queues at
  // once, so that the adds that follow, one by one in their order, find them read.
  void ReadAhead(const QStringList& names);
  // Reads the queue's jobs into its node. Gives the queue node that followed it when the call
  // began (or, should that one have been deleted meanwhile, the first still standing of those
  // after it), or none: the next queue of an update pass.
  TTreeNode* RefreshQueue(TTreeNode* queueNode);
  void UpdateQ();
  void ClearJobs(TTreeNode* queueNode, int from);
  TTreeNode* RemoveQueue(TTreeNode* queueNode);
  static TQueueNodeData* QueueData(const TTreeNode* node);
  static TJobNodeData* JobData(const TTreeNode* node);

  // Desktop notices: monitor/queue_notices.cpp. ShowQueue brings the window up with the queue's
  // node selected, as a click on one of its notices asks, and gives the node (none when the queue
  // is not in the tree); AuthenticateJob also selects the job and asks for the credentials its
  // server wants, as "Authenticate..." on the notice of a job held for authentication asks.
  void StartNotices();
  TTreeNode* ShowQueue(const QString& fullName);
  void AuthenticateJob(const QString& queue, const QString& id);

  // Update scheduling: monitor/update_scheduling.cpp.
  void UpdateButtonClick(QObject* sender);
  void AutoUpdateClick(QObject* sender);
  void AutoUpdateTimeEditChange(QObject* sender);

  // Context menus: monitor/context_menus.cpp.
  void TreeView1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
  void OnEmptyMenuClick(QObject* sender);

  // Job commands: monitor/job_commands.cpp; the flags' text in monitor/job_info_text.cpp.
  QString FindJob(TTreeNode* jobNode);
  static QString JobFlagsText(int flags);
  void DeleteJob();
  void JobMenuInfoClick();
  void JobMenuReleaseClick();
  void JobMenuHoldClick();
  // Release for the selected job held for authentication; one that no longer is is told so.
  void JobAuthenticateClick();
  bool TreeView1DragOver(QPoint at);
  void TreeView1DragDrop(QPoint at);

  // Queue commands: monitor/queue_commands.cpp; the expand and collapse events in
  // monitor/tree_events.cpp.
  void DeleteAllJobsMenuClick();
  void DeleteThisQueueMenuClick();
  void MoveThisQueueToTheTopMenuClick();
  void QueueMenu_ShowExpandedClick();
  void QueueMenu_CanSubmitJobs_MenuClick();
  void QueueMenu_HoldQueue_MenuClick();
  // Opens the queue's Completed Jobs window (monitor/completed_jobs_form.h).
  void QueueMenu_CompletedJobsClick();
  void TreeView1Expanded(TTreeNode* node);
  void TreeView1Collapsed(TTreeNode* node);

 private:
  // The layout and the handlers' connections: shell/main_layout.cpp; the menus:
  // monitor/context_menus.cpp.
  void CreateComponents();
  void CreateTree(ui::TFormPlacement& placement);
  // The labels, buttons, update period and status line under the tree.
  void CreateFrameControls(ui::TFormPlacement& placement);
  void SetTabOrder();
  void CreateMenus();
  void ConnectHandlers();
  // Runs the command of the menu item chosen in a popup menu.
  void RunMenuCommand(QAction* chosen);
  // Steps of reading a queue into its node: monitor/queue_list.cpp.
  struct QueueRead {
    // The collection is the whole read: taking its jobs asks the network nothing more.
    std::shared_ptr<NWPrtQAdmLib_TLB::INWPrintJobs> jobs;
    bool paused = false;
    bool acceptsJobs = true;
  };
  // Reads the queue, or, when that fails, takes the queue out of the tree and says why; none
  // when the node is gone.
  std::optional<QueueRead> ReadQueue(TTreeNode* queueNode);
  // The full name that the control is given for a queue name of either notation.
  QString QueuePath(const QString& name);
  void DropUnreadableQueue(TTreeNode* queueNode, const std::exception& failure);
  void ShowJobs(TTreeNode* queueNode, const std::shared_ptr<NWPrtQAdmLib_TLB::INWPrintJobs>& jobs);
  // The queue's own text and description, and whether it shows its jobs.
  void ShowQueueState(TTreeNode* queueNode, const QueueRead& read);
  // Steps of the update pass: monitor/update_scheduling.cpp.
  void CheckHalt();
  void OpenAddQueueWhenEmpty();

  QStringList arguments_;
};

// The one main window of the process while it lives.
extern TMain* Main;
