#include "monitor/completed_jobs_form.h"

#include "monitor/completed_jobs_model.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/modal_windows.h"
#include "text/safe_text.h"
#include "text/shown_text.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The read made at the opening is looked for this often, this many times at the most; after that
// the update passes show what comes in.
constexpr int kFirstReadLookMs = 50;
constexpr int kFirstReadLooks = 60;

QHash<QString, QPointer<TCompletedJobsForm>>& OpenForms() {
  static QHash<QString, QPointer<TCompletedJobsForm>> forms;
  return forms;
}

QString Key(const QString& fullName) { return fullName.toLower(); }

}  // namespace

TCompletedJobsForm* TCompletedJobsForm::ShowFor(QWidget* owner, const QString& fullName, const QString& caption) {
  TCompletedJobsForm* form = Of(fullName);
  if (!form) {
    form = new TCompletedJobsForm(owner, fullName, caption);
    OpenForms().insert(Key(fullName), form);
  }
  form->show();
  form->raise();
  form->activateWindow();
  return form;
}

TCompletedJobsForm* TCompletedJobsForm::Of(const QString& fullName) { return OpenForms().value(Key(fullName)); }

void TCompletedJobsForm::PassAll(const std::function<bool(const QString&)>& shown) {
  const auto forms = OpenForms().values();
  // A window is not closed under a menu or box that a pass runs inside of: that may be its own.
  const bool nested = QApplication::activePopupWidget() || QApplication::activeModalWidget();
  for (const QPointer<TCompletedJobsForm>& form : forms) {
    if (!form) continue;
    if (shown(form->fullName_)) form->Pass();
    else if (!nested) form->close();
  }
}

TCompletedJobsForm::TCompletedJobsForm(QWidget* owner, QString fullName, const QString& caption)
    : QWidget(owner, Qt::Window), fullName_(std::move(fullName)) {
  setAttribute(Qt::WA_DeleteOnClose);
  CreateComponents(caption);
  try {
    network::Network().WatchEnded(fullName_);
  } catch (const network::Failure& failure) {
    StatusLine->setText(failure.Message());
  }
  firstRead_.setInterval(kFirstReadLookMs);
  connect(&firstRead_, &QTimer::timeout, this, [this] {
    Pass();
    if (read_ || ++firstReadLooks_ >= kFirstReadLooks) firstRead_.stop();
  });
  Pass();
  if (!read_) firstRead_.start();
}

TCompletedJobsForm::~TCompletedJobsForm() {
  if (OpenForms().value(Key(fullName_)) == this) OpenForms().remove(Key(fullName_));
  // Closed, the window costs the network nothing.
  if (network::HasNetwork()) network::Network().StopEnded(fullName_);
}

void TCompletedJobsForm::CreateComponents(const QString& caption) {
  const QString queue = text::ShownLine(text::SafeText(caption));
  setObjectName(QStringLiteral("CompletedJobsForm"));
  setWindowTitle(QStringLiteral("Completed Jobs - ") + queue);
  resize(720, 380);

  model_ = new TCompletedJobsModel(this);
  sorted_ = new QSortFilterProxyModel(this);
  sorted_->setSourceModel(model_);
  sorted_->setSortRole(TCompletedJobsModel::kSortRole);

  JobsTable = new QTableView(this);
  JobsTable->setObjectName(QStringLiteral("JobsTable"));
  JobsTable->setAccessibleName(QStringLiteral("Completed jobs of ") + queue);
  JobsTable->setModel(sorted_);
  JobsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  JobsTable->setSelectionMode(QAbstractItemView::SingleSelection);
  JobsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  JobsTable->setTabKeyNavigation(false);
  JobsTable->setWordWrap(false);
  JobsTable->verticalHeader()->hide();
  JobsTable->horizontalHeader()->setStretchLastSection(true);
  JobsTable->setSortingEnabled(true);
  JobsTable->sortByColumn(static_cast<int>(EndedColumn::Ended), Qt::DescendingOrder);
  JobsTable->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(JobsTable, &QWidget::customContextMenuRequested, this, &TCompletedJobsForm::JobsTableContextMenu);
  connect(JobsTable->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { ShowReprintState(); });

  StatusLine = new QLabel(this);
  StatusLine->setTextFormat(Qt::PlainText);  // a failure may quote the server
  StatusLine->setObjectName(QStringLiteral("StatusLine"));
  StatusLine->setText(QStringLiteral("Reading the completed jobs..."));
  ReprintButton = new QPushButton(QStringLiteral("&Reprint"), this);
  ReprintButton->setObjectName(QStringLiteral("ReprintButton"));
  connect(ReprintButton, &QPushButton::clicked, this, &TCompletedJobsForm::ReprintButtonClick);
  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

  RowMenu = new QMenu(this);
  RowMenu->setObjectName(QStringLiteral("RowMenu"));
  RowMenuReprint = RowMenu->addAction(QStringLiteral("Reprint"));
  RowMenuReprint->setObjectName(QStringLiteral("RowMenuReprint"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(StatusLine, 1);
  buttons->addWidget(ReprintButton);
  buttons->addWidget(CloseButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(JobsTable, 1);
  layout->addLayout(buttons);
  ShowReprintState();
}

void TCompletedJobsForm::Pass() {
  std::optional<network::EndedRead> read;
  try {
    read = network::Network().EndedJobs(fullName_);
  } catch (const network::Failure& failure) {
    StatusLine->setText(QStringLiteral("Could not read the completed jobs: ") + failure.Message());
    return;
  }
  if (!read) return;
  read_ = true;
  // The current job stays current when the rows are read again, as far as it is still listed.
  const std::optional<network::EndedJob> current = CurrentJob();
  const int column = JobsTable->currentIndex().isValid() ? JobsTable->currentIndex().column() : 0;
  model_->SetJobs(*read);
  if (current && !JobsTable->currentIndex().isValid())
    for (int row = 0; row < model_->rowCount(); ++row)
      if (model_->Job(row).id == current->id) {
        JobsTable->setCurrentIndex(sorted_->mapFromSource(model_->index(row, column)));
        break;
      }
  const int count = model_->rowCount();
  StatusLine->setText(count == 0   ? QStringLiteral("No completed jobs")
                      : count == 1 ? QStringLiteral("1 completed job")
                                   : QStringLiteral("%1 completed jobs").arg(count));
  ShowReprintState();
}

std::optional<network::EndedJob> TCompletedJobsForm::CurrentJob() const {
  const QModelIndex current = sorted_->mapToSource(JobsTable->currentIndex());
  if (!current.isValid()) return std::nullopt;
  return model_->Job(current.row());
}

void TCompletedJobsForm::ShowReprintState() {
  const std::optional<network::EndedJob> job = CurrentJob();
  const bool kept = job && job->preserved;
  ReprintButton->setEnabled(kept);
  RowMenuReprint->setEnabled(kept);
}

void TCompletedJobsForm::JobsTableContextMenu(QPoint at) {
  const QModelIndex row = JobsTable->indexAt(at);
  if (!row.isValid()) return;
  JobsTable->setCurrentIndex(row);
  if (ui::ExecPopup(*RowMenu, JobsTable->viewport()->mapToGlobal(at)) == RowMenuReprint) ReprintButtonClick();
}

void TCompletedJobsForm::ReprintButtonClick() {
  const std::optional<network::EndedJob> job = CurrentJob();
  if (!job || !job->preserved) return;
  try {
    network::Network().Reprint(fullName_, job->id);
    StatusLine->setText(QStringLiteral("Job %1 is printing again.").arg(job->id));
  } catch (const network::Failure& failure) {
    ui::MessageBox(failure.Message(), QStringLiteral("Could not reprint job %1").arg(job->id), ui::Icon::Error,
                   ui::Buttons::Ok);
  }
}
