#include "monitor/attention_notices.h"

#include "platform/network/job_status.h"
#include "platform/network/state_reasons.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {

constexpr int kMinuteMs = 60000;
// Notices summed up are told together, once this long after the first of them.
constexpr int kSummaryDelayMs = 1000;
const QString kSummaryKey = QStringLiteral("summary");
const QString kRoutineSummaryKey = QStringLiteral("routine summary");
// What the key of a job's end notice is about begins with this.
const QString kEndedPrefix = QStringLiteral("ended:");
// What a notice of an own job held for authentication is about, before the job's id; its action.
const QString kHeldPrefix = QStringLiteral("job:");
const QString kAuthenticateAction = QStringLiteral("authenticate");

QString Where(const network::QueueState& state) {
  return QStringLiteral("Queue %1 on server %2").arg(state.name, state.hostServer.section(QLatin1Char('\\'), -1));
}

// A notice's key: the queue's full name, a line end, and what the notice is about.
QString Key(const network::QueueState& state, const QString& what) { return state.fullName + QLatin1Char('\n') + what; }
QString QueueOf(const QString& key) { return key.section(QLatin1Char('\n'), 0, 0); }
QString WhatOf(const QString& key) { return key.section(QLatin1Char('\n'), 1); }

// Whether a cancelled job's reasons say that someone other than its owner cancelled it. A server
// may say "by its user" of anyone and name who only beside it; a job it is still stopping
// ("processing-to-stop-point") names no one yet. Either may be the owner's own doing.
bool CancelledByOthers(const QStringList& reasons) {
  return reasons.contains(QLatin1String("job-canceled-by-operator")) ||
         reasons.contains(QLatin1String("job-canceled-at-device"));
}

// "P1", "P1 and P2", "P1, P2 and P3"; past `most` names, "P1, ..., P10 and 7 more".
QString NamesOf(const QStringList& names, int most) {
  if (names.size() > most)
    return names.mid(0, most).join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(names.size() - most);
  if (names.size() < 2) return names.value(0);
  return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.back();
}

QString Body(const network::QueueState& state, const QString& more) {
  return more.isEmpty() ? Where(state) + QLatin1Char('.') : Where(state) + QStringLiteral(": ") + more;
}

}  // namespace

AttentionNotices::AttentionNotices(QString user, std::function<void(const QString&)> show, QObject* parent)
    : QObject(parent), user_(std::move(user)), show_(std::move(show)) {
  summary_.setSingleShot(true);
  summary_.setInterval(kSummaryDelayMs);
  connect(&summary_, &QTimer::timeout, this, &AttentionNotices::ShowSummaries);
  connect(&notices_, &ui::DesktopNotices::Activated, this, [this](const QString& key) {
    show_(key == kSummaryKey ? summaryQueue_ : key == kRoutineSummaryKey ? routineSummaryQueue_ : QueueOf(key));
  });
}

void AttentionNotices::OfferAuthentication(std::function<void(const QString&, const QString&)> authenticate) {
  authenticate_ = std::move(authenticate);
  connect(&notices_, &ui::DesktopNotices::ActionChosen, this, [this](const QString& key, const QString& action) {
    if (action == kAuthenticateAction && WhatOf(key).startsWith(kHeldPrefix))
      authenticate_(QueueOf(key), WhatOf(key).mid(kHeldPrefix.size()));
  });
}

std::vector<network::JobsRead> AttentionNotices::TakeReads() {
  std::vector<network::JobsRead> reads;
  for (auto& [name, queue] : queues_) reads.push_back(std::exchange(queue.jobs, nullptr));
  return reads;
}

void AttentionNotices::Read(const network::QueueState& state, const network::JobsRead& jobs) {
  Queue& queue = queues_[state.fullName];
  if (!queue.state || !(*queue.state == state)) {
    ReadPrinter(queue, state);
    queue.state = state;
  }
  if (jobs && jobs != queue.jobs) {
    ReadJobs(queue, state, *jobs);
    queue.jobs = jobs;
  }
  Settle(queue, state);
}

// One notice per reason that needs attention, and per low supply, while it lasts. A reason of a
// stopped printer needs attention whatever its severity: it tells why the printer stopped.
void AttentionNotices::ReadPrinter(Queue& queue, const network::QueueState& state) {
  struct Need {
    QString phrase;
    ui::Urgency urgency;
  };
  QHash<QString, Need> now;
  for (const network::Reason& reason : network::PrinterReasons(state))
    if (reason.severity != network::Severity::Report || state.paused)
      now[Key(state, reason.keyword)] = {
          reason.phrase, reason.severity == network::Severity::Warning ? ui::Urgency::Normal : ui::Urgency::Critical};
  for (const network::Supply& supply : state.supplies)
    if (network::SupplyLow(supply))
      now[Key(state, QStringLiteral("supply:") + supply.name)] = {network::SupplyPhrase(supply), ui::Urgency::Normal};

  for (auto need = now.constBegin(); need != now.constEnd(); ++need) {
    if (queue.attention.contains(need.key())) continue;
    queue.attention.insert(need.key());
    // What the printer itself says of it: its message and its alerts.
    const QStringList said = QStringList{state.paused ? QStringLiteral("stopped") : QString(), state.stateMessage} +
                             state.alerts;
    Notice(need.key(), state.name + QStringLiteral(": ") + need->phrase,
           Body(state, said.filter(QRegularExpression(QStringLiteral("\\S"))).join(QStringLiteral(". "))),
           need->urgency);
  }
  for (auto it = queue.attention.begin(); it != queue.attention.end();) {
    if (now.contains(*it)) {
      ++it;
      continue;
    }
    const QString what = WhatOf(*it);
    const QString phrase = what.startsWith(QLatin1String("supply:"))
                               ? what.mid(7) + QStringLiteral(" refilled")
                               : network::ReadReason(what).phrase + QStringLiteral(" cleared");
    Cleared(*it, state.name + QStringLiteral(": ") + phrase, Body(state, {}));
    it = queue.attention.erase(it);
  }
}

// The user's own jobs: one held for authentication while it is, and each one's end.
void AttentionNotices::ReadJobs(Queue& queue, const network::QueueState& state, const std::vector<network::Job>& jobs) {
  std::map<QString, network::Job> own;
  for (const network::Job& job : jobs)
    if (Own(job)) own.emplace(job.id, job);
  for (const auto& [id, job] : own) {
    const QString word = network::JobStatusWord(job);
    const QString key = Key(state, kHeldPrefix + id);
    const auto before = queue.ownJobs.find(id);
    const QString wordBefore = before == queue.ownJobs.end() ? QString() : network::JobStatusWord(before->second);
    if (word == wordBefore) continue;
    if (word == QLatin1String("held for authentication"))
      Notice(key, QStringLiteral("Your job %1 is held for authentication").arg(job.description),
             Body(state, QStringLiteral("give your password to print it.")), ui::Urgency::Normal,
             authenticate_ ? QList<ui::NoticeAction>{{kAuthenticateAction, QStringLiteral("Authenticate...")}}
                           : QList<ui::NoticeAction>{});
    else if (wordBefore == QLatin1String("held for authentication"))
      Cleared(key, QStringLiteral("Your job %1 is no longer held").arg(job.description), Body(state, {}));
    if (Ended(job)) JobEnded(state, job);
  }
  // A job that left the list ended as the network says, or was cancelled when it was last seen
  // stopping. Otherwise its end is told once the network knows it; a job that was printing may
  // as well have been aborted, so it is never taken for printed.
  for (const auto& [id, job] : queue.ownJobs) {
    if (own.count(id)) continue;
    const QString word = network::JobStatusWord(job);
    if (!Ended(job) && !Settled(state, job)) {
      if (word == QLatin1String("stopping") || word.startsWith(QLatin1String("cancelled"))) {
        network::Job ended = job;
        ended.details.Edit().status = network::status::kCancelled;
        JobEnded(state, ended);
      } else {
        queue.unsettled.push_back(job);
        if (queue.unsettled.size() > kMostUnsettled) queue.unsettled.pop_front();
      }
    }
    const QString held = Key(state, kHeldPrefix + id);
    if (sent_.remove(held)) notices_.Withdraw(held);
    summed_.removeAll(held);
  }
  queue.ownJobs = std::move(own);
}

bool AttentionNotices::Ended(const network::Job& job) {
  const QString& status = job.details->status;
  return status == network::status::kAborted || status == network::status::kCancelled ||
         status == network::status::kCompleted;
}

// Tells the job's end when the network says how it ended.
bool AttentionNotices::Settled(const network::QueueState& state, const network::Job& job) {
  const auto end = std::find_if(state.endedJobs.begin(), state.endedJobs.end(),
                                [&](const network::JobEnd& ended) { return ended.id == job.id; });
  if (end == state.endedJobs.end()) return false;
  network::Job ended = job;
  network::JobDetails& details = ended.details.Edit();
  details.status = end->status;
  details.stateReasons = end->stateReasons;
  // The pages the job was last seen at may not be all it printed: only its end tells.
  details.impressionsCompleted = end->pages;
  JobEnded(state, ended, end->cancelledBy);
  return true;
}

// Jobs that left without their end known are told when a later read knows it.
void AttentionNotices::Settle(Queue& queue, const network::QueueState& state) {
  queue.unsettled.erase(std::remove_if(queue.unsettled.begin(), queue.unsettled.end(),
                                       [&](const network::Job& job) { return Settled(state, job); }),
                        queue.unsettled.end());
}

// A job's end is told once and never replaced.
void AttentionNotices::JobEnded(const network::QueueState& state, const network::Job& job, const QString& cancelledBy) {
  const QString key = Key(state, kEndedPrefix + job.id);
  // Summed up, it stays in the sum until the sum has told it.
  const auto told = qScopeGuard([&] { sent_.remove(key); });
  if (job.details->status == network::status::kCompleted) {
    const int pages = job.details->impressionsCompleted;
    Routine(key, QStringLiteral("Your job %1 has printed").arg(job.description),
            Body(state, pages <= 0   ? QString()
                        : pages == 1 ? QStringLiteral("1 page.")
                                     : QStringLiteral("%1 pages.").arg(pages)),
            ui::Urgency::Low);
  } else if (job.details->status == network::status::kAborted) {
    Notice(key, QStringLiteral("Your job %1 was aborted").arg(job.description), Body(state, state.stateMessage),
           ui::Urgency::Critical);
  } else if (cancelledBy.isEmpty() ? CancelledByOthers(job.details->stateReasons) : cancelledBy != user_) {
    // Cancelled by its owner is what the owner did; by anyone else, news.
    Routine(key, QStringLiteral("Your job %1 was cancelled").arg(job.description),
            Body(state,
                 cancelledBy.isEmpty() ? network::JobStatusWord(job) : QStringLiteral("cancelled by ") + cancelledBy),
            ui::Urgency::Normal);
  }
}

bool AttentionNotices::Turns::Take() {
  while (!taken.empty() && taken.front().hasExpired()) taken.pop_front();
  if (static_cast<int>(taken.size()) >= perMinute) return false;
  taken.emplace_back(kMinuteMs);
  return true;
}

void AttentionNotices::Notice(const QString& key, const QString& summary, const QString& body, ui::Urgency urgency,
                              const QList<ui::NoticeAction>& actions) {
  if (!sent_.contains(key) && !turns_.Take()) {
    if (!summed_.contains(key)) summed_ << key;
    SumUp();
    return;
  }
  sent_.insert(key);
  notices_.Show(key, summary, body, urgency, actions);
}

void AttentionNotices::Routine(const QString& key, const QString& summary, const QString& body, ui::Urgency urgency) {
  if (!routineTurns_.Take()) {
    routineSummed_ << key;
    SumUp();
    return;
  }
  notices_.Show(key, summary, body, urgency);
}

// A notice that no longer holds is replaced by one that says so, a routine one; one summed up
// leaves the sum. Where the routine ones are summed up, what no longer holds is withdrawn.
void AttentionNotices::Cleared(const QString& key, const QString& summary, const QString& body) {
  if (summed_.removeOne(key)) {
    SumUp();
  } else if (sent_.remove(key)) {
    if (routineTurns_.Take()) {
      notices_.Show(key, summary, body, ui::Urgency::Low);
      return;
    }
    notices_.Withdraw(key);
    routineSummed_ << key;
    SumUp();
  }
}

void AttentionNotices::SumUp() {
  if (!summary_.isActive()) summary_.start();
}

// The sum of those that need attention names their printers and stands while any of them lasts
// (an ended job's once told); the routine one counts those since it was last shown.
void AttentionNotices::ShowSummaries() {
  if (summed_.isEmpty()) {
    notices_.Withdraw(kSummaryKey);
  } else {
    const QStringList printers = Printers(summed_);
    const QString text = printers.size() == 1 ? QStringLiteral("1 more printer needs attention")
                                              : QStringLiteral("%1 more printers need attention").arg(printers.size());
    summaryQueue_ = QueueOf(summed_.front());
    notices_.Show(kSummaryKey, text,
                  NamesOf(printers, kNamedInSum) + QStringLiteral(". Spoolwarden shows them in its window."),
                  ui::Urgency::Normal);
    summed_.removeIf([](const QString& key) { return WhatOf(key).startsWith(kEndedPrefix); });
  }
  if (routineSummed_.isEmpty()) return;
  const QString text = routineSummed_.size() == 1 ? QStringLiteral("1 more notice")
                                                  : QStringLiteral("%1 more notices").arg(routineSummed_.size());
  routineSummaryQueue_ = QueueOf(routineSummed_.front());
  notices_.Show(kRoutineSummaryKey, text,
                QStringLiteral("Of ") + NamesOf(Printers(routineSummed_), kNamedInSum) + QLatin1Char('.'),
                ui::Urgency::Low);
  routineSummed_.clear();
}

// The printers notices are about, each once, by their queues' names.
QStringList AttentionNotices::Printers(const QStringList& keys) const {
  QStringList printers;
  for (const QString& key : keys) {
    const auto queue = queues_.find(QueueOf(key));
    const QString printer = queue != queues_.end() && queue->second.state ? queue->second.state->name : QueueOf(key);
    if (!printers.contains(printer)) printers << printer;
  }
  return printers;
}

bool AttentionNotices::Own(const network::Job& job) const {
  return !user_.isEmpty() && job.owner.section(QLatin1Char('\\'), -1) == user_;
}
