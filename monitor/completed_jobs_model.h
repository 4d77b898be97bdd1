#pragma once

#include "monitor/ended_job_texts.h"
#include "platform/network/print_network.h"

#include <QAbstractTableModel>
#include <QLocale>

// A queue's ended jobs as a table, one row a job in the network's order (newest first), one
// column a text of EndedCellText. Each cell's accessible description is its row's whole sentence;
// kSortRole gives what a column sorts by (numbers by value, times by time).
class TCompletedJobsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kSortRole = Qt::UserRole + 1;

  explicit TCompletedJobsModel(QObject* parent = nullptr);

  // Shows a read; the read shown already changes nothing.
  void SetJobs(network::EndedRead jobs);
  const network::EndedJob& Job(int row) const { return (*jobs_)[static_cast<std::size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  network::EndedRead jobs_;
  QLocale locale_ = QLocale::system();
};
