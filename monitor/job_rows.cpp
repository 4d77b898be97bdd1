/*
 * Answers the tree's questions about a row from the one read of the queue that the rows keep,
 * taking the job at that position and passing it to the shared text functions. A row outside that
 * read gives an empty text, or -1 for the picture.
 */
#include "monitor/job_rows.h"

#include "monitor/job_info_text.h"
#include "monitor/node_descriptions.h"
#include "platform/network/job_status.h"
#include "platform/network/state_reasons.h"
#include "resources/resources.h"

int JobStatusImage(const QString& status) {
  switch (network::StateOfStatus(status)) {
    case network::JobState::Printing: return resources::kPrintingImage;
    case network::JobState::Ready: return resources::kReadyImage;
    case network::JobState::Held: return resources::kHeldImage;
    case network::JobState::Other: break;
  }
  return resources::kOtherImage;
}

QString JobRows::Text(int row) const { return Holds(row) ? JobNodeText(jobs_->Item(row)) : QString(); }

int JobRows::Image(int row) const { return Holds(row) ? JobStatusImage(jobs_->Item(row).Status()) : -1; }

QString JobRows::Description(int row) const {
  if (!Holds(row)) return {};
  const NWPrtQAdmLib_TLB::INWPrintJob job = jobs_->Item(row);
  const QString state = JobNodeDescription(job.Status(), network::JobStatusWord(job.Read()));
  const QString progress = JobProgressText(job.Read());
  // A job described as "printing" with 3 of 10 pages done reads "printing, page 3 of 10".
  return progress.isEmpty() ? state : state + QStringLiteral(", ") + progress;
}

QString JobRows::ToolTip(int row) const { return Holds(row) ? JobProgressText(jobs_->Item(row).Read()) : QString(); }
