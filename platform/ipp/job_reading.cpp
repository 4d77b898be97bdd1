#include "platform/ipp/job_reading.h"

#include "platform/ipp/ipp_groups.h"
#include "platform/network/job_status.h"
#include "text/safe_text.h"
#include "text/shown_text.h"

#include <QHash>
#include <QUrl>
#include <QSet>

#include <optional>
#include <vector>

namespace ipp {

const char* const kJobAttributes[] = {
    "job-id",
    "job-originating-user-name",
    "job-name",
    "job-sheets",
    "job-k-octets",
    "time-at-creation",
    "job-state",
    "job-state-reasons",
    "date-time-at-creation",
    "job-hold-until",
    "job-impressions-completed",
    "job-impressions",
    "job-media-progress",
    "job-printer-state-message",
};
const int kJobAttributeCount = static_cast<int>(std::size(kJobAttributes));
const char* const kJobQueueAttribute = "job-printer-uri";

// Three bytes of UTF-8 at the most make one UTF-16 unit: bytes cut there still give more than a
// line, so that the line is cut and ends in the ellipsis.
QString ShownText(ipp_attribute_t* attribute) {
  const char* text = ippGetString(attribute, 0, nullptr);
  if (!text) return {};
  const QByteArrayView bytes(text);
  constexpr qsizetype kEnough = 3 * (text::kShownLineLength + 1);
  return text::ShownLine(text::SafeText(QString::fromUtf8(bytes.first(std::min(bytes.size(), kEnough)))));
}

bool Withheld(ipp_attribute_t* attribute) {
  const ipp_tag_t tag = ippGetValueTag(attribute);
  return tag == IPP_TAG_NOVALUE || tag == IPP_TAG_UNKNOWN;
}

QStringList ShownReasons(ipp_attribute_t* attribute) {
  constexpr int kMostReasons = 16;
  QStringList reasons;
  const int count = std::min(ippGetCount(attribute), kMostReasons);
  for (int at = 0; at < count; ++at)
    if (const char* reason = ippGetString(attribute, at, nullptr))
      reasons << text::ShownLine(text::SafeText(QString::fromUtf8(reason)));
  return reasons;
}

QString QueueOfUri(ipp_attribute_t* attribute) {
  const char* uri = ippGetValueTag(attribute) == IPP_TAG_URI ? ippGetString(attribute, 0, nullptr) : nullptr;
  if (!uri) return {};
  const QString path = QUrl(QString::fromUtf8(uri)).path();
  for (const QLatin1String folder : {QLatin1String("/printers/"), QLatin1String("/classes/")})
    if (path.startsWith(folder)) {
      const QString name = path.mid(folder.size());
      return name.contains('/') ? QString() : name;
    }
  return {};
}

namespace {

// The word that stands for a job's state; a state this program does not know shows the server's
// number, and its picture is the other states' one.
QString StatusWord(int state) {
  switch (state) {
    case IPP_JSTATE_PENDING: return network::status::kReady;
    case IPP_JSTATE_HELD: return network::status::kUserHold;
    case IPP_JSTATE_PROCESSING: return network::status::kPrinting;
    case IPP_JSTATE_STOPPED: return network::status::kStopped;
    case IPP_JSTATE_CANCELED: return network::status::kCancelled;
    case IPP_JSTATE_ABORTED: return network::status::kAborted;
    case IPP_JSTATE_COMPLETED: return network::status::kCompleted;
    default: return network::status::kUnknown + QStringLiteral(" state %1").arg(state);
  }
}

// What jobs of one answer mostly share (owners, start sheets, reasons, the details as a whole, the
// queues their URIs name) held or worked out once: a queue of many jobs keeps each such text one time, not once a job. Details that
// differ from all kept so far (a printing job's progress) are kept apart beyond a few.
class SharedTexts {
 public:
  static constexpr std::size_t kMostDetails = 16;

  const QString& Of(const QString& text) { return *texts_.insert(text); }
  QString Owner(const QString& tree, const QString& user) {
    auto found = owners_.constFind(user);
    if (found == owners_.constEnd()) found = owners_.insert(user, "NDS:\\\\" + tree + "\\" + user);
    return found.value();
  }
  QStringList Reasons(QStringList reasons) {
    for (const QStringList& known : reasons_)
      if (known == reasons) return known;
    reasons_.push_back(reasons);
    return reasons;
  }
  // The queue a job's URI names, worked out once for each URI of the answer: all jobs of a queue
  // name it alike.
  QString Queue(ipp_attribute_t* uri) {
    const char* text = ippGetValueTag(uri) == IPP_TAG_URI ? ippGetString(uri, 0, nullptr) : nullptr;
    if (!text) return {};
    const QByteArray key(text);
    auto found = queues_.constFind(key);
    if (found == queues_.constEnd()) found = queues_.insert(key, QueueOfUri(uri));
    return found.value();
  }
  network::SharedValue<network::JobDetails> Details(network::JobDetails details) {
    for (const auto& known : details_)
      if (*known == details) return known;
    network::SharedValue<network::JobDetails> held(std::move(details));
    if (details_.size() < kMostDetails) details_.push_back(held);
    return held;
  }

 private:
  QSet<QString> texts_;
  QHash<QString, QString> owners_;
  QHash<QByteArray, QString> queues_;
  std::vector<QStringList> reasons_;  // a handful per answer
  std::vector<network::SharedValue<network::JobDetails>> details_;
};

struct JobReader {
  explicit JobReader(SharedTexts& texts) : shared(&texts) {}
  SharedTexts* shared;
  network::Job job;
  network::JobDetails details;
  int id = 0;
  QString queue;  // as its job-printer-uri names it
  // The state is the server's number as sent, which need not be one of the enumeration.
  int state = IPP_JSTATE_PENDING;
  bool incoming = false;
  bool ownerSent = false, nameSent = false;
  // A printer's own time-at-creation counts from its start, CUPS' from 1970; the date is the same
  // on both. Both are kept in UTC: a local time would look up the time zone for every job.
  std::optional<QDateTime> dated, counted;

  void Read(ipp_attribute_t* attribute, const QString& tree) {
    const QLatin1String is(ippGetName(attribute));
    if (is == QLatin1String("job-id")) {
      id = IntegerOf(attribute).value_or(0);
    } else if (is == QLatin1String("job-originating-user-name")) {
      ownerSent = !Withheld(attribute);
      if (ownerSent) job.owner = shared->Owner(tree, ShownText(attribute));
    } else if (is == QLatin1String("job-name")) {
      nameSent = !Withheld(attribute);
      if (nameSent) job.description = ShownText(attribute);
    } else if (is == QLatin1String("job-sheets")) {
      details.banner = shared->Of(ShownText(attribute));  // the start sheet
    } else if (is == QLatin1String("job-k-octets")) {
      job.size = qint64{IntegerOf(attribute).value_or(0)} * 1024;
    } else if (is == QLatin1String("time-at-creation")) {
      if (const auto seconds = IntegerOf(attribute)) counted = QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
    } else if (is == QLatin1String("date-time-at-creation")) {
      if (ippGetValueTag(attribute) == IPP_TAG_DATE)
        dated = QDateTime::fromSecsSinceEpoch(ippDateToTime(ippGetDate(attribute, 0)), Qt::UTC);
    } else if (is == QLatin1String("job-state")) {
      state = IntegerOf(attribute).value_or(state);
    } else if (is == QLatin1String("job-state-reasons")) {
      incoming = ippContainsString(attribute, "job-incoming");
      details.stateReasons = shared->Reasons(ShownReasons(attribute));
    } else if (is == QLatin1String("job-hold-until")) {
      details.holdUntil = shared->Of(ShownText(attribute));
    } else if (is == QLatin1String("job-impressions-completed")) {
      details.impressionsCompleted = std::max(0, IntegerOf(attribute).value_or(0));
    } else if (is == QLatin1String("job-impressions")) {
      details.impressions = std::max(0, IntegerOf(attribute).value_or(0));
    } else if (is == QLatin1String("job-media-progress")) {
      const int percent = IntegerOf(attribute).value_or(-1);
      details.mediaProgress = percent >= 0 && percent <= 100 ? percent : -1;
    } else if (is == QLatin1String("job-printer-state-message")) {
      details.printerMessage = shared->Of(ShownText(attribute));
    } else if (is == QLatin1String(kJobQueueAttribute)) {
      queue = shared->Queue(attribute);
    }
  }

  network::Job Finish() {
    job.entryTime = dated ? *dated : counted.value_or(QDateTime());
    job.id = QString::number(id);
    job.flags = (state == IPP_JSTATE_HELD ? network::kUserHold : 0) | (incoming ? network::kEntryOpen : 0);
    details.status = StatusWord(state);
    details.ownerHidden = !ownerSent;
    details.descriptionHidden = !nameSent;
    job.details = shared->Details(std::move(details));
    return std::move(job);
  }
};

// Calls `take` with each job of the answer and its queue, in the answer's order.
template <typename Take>
void ForEachJob(ipp_t* answer, const QString& tree, Take&& take) {
  JobIds ids;
  SharedTexts shared;
  JobReader reading(shared);
  ForEachGroup(
      answer, IPP_TAG_JOB, [&](ipp_attribute_t* attribute) { reading.Read(attribute, tree); },
      [&] {
        if (ids.Take(reading.id)) {
          QString queue = std::move(reading.queue);
          take(reading.Finish(), std::move(queue));
        }
        reading = JobReader(shared);
      });
}

}  // namespace

std::vector<network::Job> ReadJobs(ipp_t* answer, const QString& tree) {
  std::vector<network::Job> jobs;
  ForEachJob(answer, tree, [&](network::Job job, QString) { jobs.push_back(std::move(job)); });
  return jobs;
}

std::vector<ServerJob> ReadServerJobs(ipp_t* answer, const QString& tree) {
  std::vector<ServerJob> jobs;
  ForEachJob(answer, tree, [&](network::Job job, QString queue) {
    jobs.push_back({std::move(queue), std::move(job)});
  });
  return jobs;
}

void JobEndReader::Read(ipp_attribute_t* attribute) {
  const QLatin1String is(ippGetName(attribute));
  // An event names its job by notify-job-id.
  if (is == QLatin1String("job-id") || is == QLatin1String("notify-job-id")) id_ = IntegerOf(attribute).value_or(0);
  else if (is == QLatin1String("job-state")) state_ = IntegerOf(attribute).value_or(0);
  else if (is == QLatin1String("job-state-reasons")) reasons_ = ShownReasons(attribute);
  else if (is == QLatin1String("job-impressions-completed")) pages_ = std::max(0, IntegerOf(attribute).value_or(0));
}

std::optional<network::JobEnd> JobEndReader::Finish() const {
  if (id_ <= 0 || (state_ != IPP_JSTATE_CANCELED && state_ != IPP_JSTATE_ABORTED && state_ != IPP_JSTATE_COMPLETED))
    return std::nullopt;
  return network::JobEnd{QString::number(id_), StatusWord(state_), reasons_, {}, pages_};
}

std::optional<network::JobEnd> ReadJobEnd(ipp_t* answer) {
  JobEndReader reading;
  std::optional<network::JobEnd> end;
  ForEachGroup(
      answer, IPP_TAG_JOB, [&](ipp_attribute_t* attribute) { reading.Read(attribute); },
      [&] {
        if (!end) end = reading.Finish();
      });
  return end;
}

// The queue's order from a Get-Jobs answer; a priority of another type counts as not sent.
std::vector<QueuedJob> ReadJobOrder(ipp_t* answer) {
  std::vector<QueuedJob> order;
  JobIds ids;
  QueuedJob job;
  ForEachGroup(
      answer, IPP_TAG_JOB,
      [&](ipp_attribute_t* a) {
        const QLatin1String name(ippGetName(a));
        if (name == QLatin1String("job-id")) job.id = IntegerOf(a).value_or(0);
        else if (name == QLatin1String("job-priority")) job.priority = IntegerOf(a).value_or(job.priority);
      },
      [&] {
        if (ids.Take(job.id)) order.push_back(job);
        job = {};
      });
  return order;
}

}  // namespace ipp
