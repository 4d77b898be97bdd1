#pragma once

#include "control/NWPrtQAdmLib_TLB.h"
#include "platform/ui/tree_view.h"

#include <memory>

// What a queue node's job nodes show: one read of the queue's jobs, each node the job at its
// place. The rows are made when the tree asks for them, so that a read that moves every job up
// costs the tree one change, and the jobs are kept once, by the read the network gave.
class JobRows : public ui::RowSource {
 public:
  explicit JobRows(std::shared_ptr<const NWPrtQAdmLib_TLB::INWPrintJobs> jobs) : jobs_(std::move(jobs)) {}

  // The network's read the rows show.
  const network::JobsRead& Read() const { return jobs_->Read(); }

  // The owner and description; the picture by the status; the state in words and how far a
  // printing job has got, which its tooltip shows too.
  QString Text(int row) const override;
  int Image(int row) const override;
  QString Description(int row) const override;
  QString ToolTip(int row) const override;

 private:
  bool Holds(int row) const { return row >= 0 && row < jobs_->Count(); }

  std::shared_ptr<const NWPrtQAdmLib_TLB::INWPrintJobs> jobs_;
};

// The picture of a job of this status.
int JobStatusImage(const QString& status);
