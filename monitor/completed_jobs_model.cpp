#include "monitor/completed_jobs_model.h"

TCompletedJobsModel::TCompletedJobsModel(QObject* parent)
    : QAbstractTableModel(parent), jobs_(std::make_shared<const std::vector<network::EndedJob>>()) {}

void TCompletedJobsModel::SetJobs(network::EndedRead jobs) {
  if (!jobs || jobs == jobs_) return;
  beginResetModel();
  jobs_ = std::move(jobs);
  endResetModel();
}

int TCompletedJobsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(jobs_->size());
}

int TCompletedJobsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kEndedColumns; }

QVariant TCompletedJobsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const network::EndedJob& job = Job(index.row());
  const auto column = static_cast<EndedColumn>(index.column());
  switch (role) {
    case Qt::DisplayRole: return EndedCellText(job, column, locale_);
    case Qt::AccessibleDescriptionRole: return EndedRowDescription(job, locale_);
    case kSortRole:
      switch (column) {
        case EndedColumn::Id: return job.id.toLongLong();
        case EndedColumn::Ended: return job.ended.isValid() ? job.ended.toMSecsSinceEpoch() : -1;
        case EndedColumn::Pages: return job.pages;
        case EndedColumn::Size: return job.size;
        default: return EndedCellText(job, column, locale_);
      }
    case Qt::TextAlignmentRole:
      switch (column) {
        case EndedColumn::Id:
        case EndedColumn::Pages:
        case EndedColumn::Size: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default: return {};
      }
    default: return {};
  }
}

QVariant TCompletedJobsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kEndedColumns) return {};
  return EndedColumnHeading(static_cast<EndedColumn>(section));
}
