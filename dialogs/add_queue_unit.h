#pragma once

#include "platform/nwlib/nw_base.h"
#include "platform/nwlib/nw_tree_view.h"

#include <QDialog>
#include <QIcon>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMain;

// The Add Print Queue dialog: names one print queue to watch, typed as a dotted name or picked in
// a browse tree of one directory tree, and hands it to the main window. Made once at start-up,
// hidden between showings; it keeps its text, its tree and the browse tree's expanded nodes.
class TAddQueueForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAddQueueForm(TMain& main);

  // Components, in the order of the dialog's layout.
  QPushButton* AddQueueButton;
  QPushButton* CancelButton;
  QLineEdit* QueueEdit;
  QLabel* Label1;
  nwlib::TNWTreeView* NWQTreeView;
  QList<QIcon> NWImages;
  nwlib::TNWBase* NW;  // the one component replaced while the dialog lives
  QLabel* TreeLabel;
  QComboBox* NWTreeList;

  void FormCreate();
  void FormShow();
  void NWQTreeViewClick();
  void NWQTreeViewDblClick();
  // Runs for every character typed in the edit; the character goes on to the edit unchanged.
  void QueueEditKeyPress(QChar key);
  void NWQTreeViewExpanded();
  void NWTreeListChange();
  void AddQueueButtonClick();
  void CancelButtonClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateComponents();
  void ConnectHandlers();

  TMain& main_;
};
