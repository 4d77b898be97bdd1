#pragma once

#include "platform/nwlib/nw_base.h"
#include "platform/nwlib/nw_tree_view.h"

#include <QDialog>
#include <QIcon>
#include <QList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Add Print Queue dialog: names one print queue to watch, typed as a dotted name or picked in
// a browse tree of one directory tree, and hands it to the window that watches the queues. Made
// once at start-up, hidden between showings; it keeps its text, its tree and the browse tree's
// expanded nodes.
class TAddQueueForm : public QDialog {
  Q_OBJECT
 public:
  // Adds the queue of an NDS path to the watched queues; true when it was added.
  using AddQueueFunction = std::function<bool(const QString& path)>;

  // `noAutoAdd` is the owner's: after each add the dialog writes whether the add succeeded.
  TAddQueueForm(QWidget* owner, AddQueueFunction addQueue, bool& noAutoAdd);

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
  // The network's trees changed while the program runs (announced trees came or went).
  void NWTreesChanged();
  void AddQueueButtonClick();
  void CancelButtonClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateComponents();
  void ConnectHandlers();
  // The tree list holds the network's trees, each once, with the preferred one selected.
  void FillTreeList();
  // Each encrypted server's line in the tree list tells, when pointed at, how its certificate is
  // trusted: its fingerprint, signed by an authority or kept on first use.
  void NoteCertificates();

  AddQueueFunction addQueue_;
  bool& noAutoAdd_;
  bool followingTrees_ = false;  // from the first showing on
};
