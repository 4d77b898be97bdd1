#include "platform/ipp/job_reading.h"

#include "platform/network/job_status.h"

#include <QStringList>

namespace ipp {

const char* const kJobAttributes[] = {
    "job-id",          "job-originating-user-name", "job-name", "job-sheets",
    "job-k-octets",    "time-at-creation",          "job-state", "job-state-reasons",
};
const int kJobAttributeCount = static_cast<int>(std::size(kJobAttributes));

namespace {

QString Text(ipp_attribute_t* attribute, int element = 0) {
  return QString::fromUtf8(ippGetString(attribute, element, nullptr));
}

QStringList Texts(ipp_attribute_t* attribute) {
  QStringList texts;
  for (int i = 0; i < ippGetCount(attribute); ++i) texts << Text(attribute, i);
  return texts;
}

struct JobReader {
  network::Job job;
  ipp_jstate_t state = IPP_JSTATE_PENDING;
  QStringList reasons;

  void Read(ipp_attribute_t* attribute, const QString& tree) {
    const char* name = ippGetName(attribute);
    const QLatin1String is(name);
    if (is == QLatin1String("job-id")) job.id = QString::number(ippGetInteger(attribute, 0));
    else if (is == QLatin1String("job-originating-user-name")) job.owner = "NDS:\\\\" + tree + "\\" + Text(attribute);
    else if (is == QLatin1String("job-name")) job.description = Text(attribute);
    else if (is == QLatin1String("job-sheets")) job.banner = Text(attribute);  // the start sheet
    else if (is == QLatin1String("job-k-octets")) job.size = qint64{ippGetInteger(attribute, 0)} * 1024;
    else if (is == QLatin1String("time-at-creation")) job.entryTime = QDateTime::fromSecsSinceEpoch(ippGetInteger(attribute, 0));
    else if (is == QLatin1String("job-state")) state = static_cast<ipp_jstate_t>(ippGetInteger(attribute, 0));
    else if (is == QLatin1String("job-state-reasons")) reasons = Texts(attribute);
  }

  network::Job Finish() {
    job.status = StatusWord(state);
    job.flags = StateFlags(state, reasons);
    return std::move(job);
  }
};

}  // namespace

QString StatusWord(ipp_jstate_t state) {
  switch (state) {
    case IPP_JSTATE_PENDING: return network::status::kReady;
    case IPP_JSTATE_HELD: return network::status::kUserHold;
    case IPP_JSTATE_PROCESSING: return network::status::kPrinting;
    case IPP_JSTATE_STOPPED: return network::status::kStopped;
    case IPP_JSTATE_CANCELED: return network::status::kCancelled;
    case IPP_JSTATE_ABORTED: return network::status::kAborted;
    case IPP_JSTATE_COMPLETED: return network::status::kCompleted;
  }
  return network::status::kUnknown;
}

int StateFlags(ipp_jstate_t state, const QStringList& reasons) {
  int flags = 0;
  if (state == IPP_JSTATE_HELD) flags |= network::kUserHold;
  if (reasons.contains(QLatin1String("job-incoming"))) flags |= network::kEntryOpen;
  return flags;
}

std::vector<network::Job> ReadJobs(ipp_t* answer, const QString& tree) {
  std::vector<network::Job> jobs;
  std::optional<JobReader> reading;
  // Jobs follow each other in job groups, each begun by a separator.
  for (ipp_attribute_t* attribute = ippFirstAttribute(answer); attribute; attribute = ippNextAttribute(answer)) {
    if (!ippGetName(attribute) || ippGetGroupTag(attribute) != IPP_TAG_JOB) {
      if (reading && !reading->job.id.isEmpty()) jobs.push_back(reading->Finish());
      reading.reset();
      continue;
    }
    if (!reading) reading.emplace();
    reading->Read(attribute, tree);
  }
  if (reading && !reading->job.id.isEmpty()) jobs.push_back(reading->Finish());
  return jobs;
}

}  // namespace ipp
