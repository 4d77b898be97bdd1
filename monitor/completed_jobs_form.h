#pragma once

#include "platform/network/print_network.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TCompletedJobsModel;

// The Completed Jobs window of one queue: the queue's ended jobs as a table, and Reprint for a
// job whose files the server kept. One window per queue. While it is open the network reads the
// queue's ended jobs at the update passes (and once as it opens); closed, nothing is read.
class TCompletedJobsForm : public QWidget {
  Q_OBJECT
 public:
  // Opens the queue's window, or raises it when it is open already. `caption` names the queue.
  static TCompletedJobsForm* ShowFor(QWidget* owner, const QString& fullName, const QString& caption);
  // The queue's window while it is open; none otherwise.
  static TCompletedJobsForm* Of(const QString& fullName);
  // The update pass of the open windows: each shows what the network read of its queue; the
  // window of a queue that is no longer shown (`shown` is false of it) closes, at the first pass
  // that no menu or box is open.
  static void PassAll(const std::function<bool(const QString& fullName)>& shown);

  TCompletedJobsForm(QWidget* owner, QString fullName, const QString& caption);
  ~TCompletedJobsForm() override;
  TCompletedJobsForm(const TCompletedJobsForm&) = delete;
  TCompletedJobsForm& operator=(const TCompletedJobsForm&) = delete;

  QTableView* JobsTable;
  QLabel* StatusLine;
  QPushButton* ReprintButton;
  QPushButton* CloseButton;
  QMenu* RowMenu;
  QAction* RowMenuReprint;

  // Shows what the network last read of the queue's ended jobs.
  void Pass();
  void ReprintButtonClick();

 private:
  void CreateComponents(const QString& caption);
  // The job of the current row; none without one.
  std::optional<network::EndedJob> CurrentJob() const;
  void ShowReprintState();
  void JobsTableContextMenu(QPoint at);

  const QString fullName_;
  TCompletedJobsModel* model_;
  QSortFilterProxyModel* sorted_;
  QTimer firstRead_;  // until the read made at the opening is in
  int firstReadLooks_ = 0;
  bool read_ = false;
};
