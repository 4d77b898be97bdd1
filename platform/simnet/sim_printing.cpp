/*
 * Brings a SimNetwork to life by playing its print servers on a timer. The constructor takes over
 * a still network, gives the queues a past, and starts the timer; each beat then serves the queues
 * that are not paused and may add a job to those that accept them. A job goes from adding to ready
 * to printing and ends in the queue's history, with a stop on hold if the queue has a password.
 * The beats a printing job has left are kept by job id in remaining_, apart from the job itself.
 */
#include "platform/simnet/sim_printing.h"

#include "platform/network/job_status.h"

#include <algorithm>
#include <array>
#include <functional>

namespace simnet {
namespace {

constexpr std::array kUsers = {"JSMITH", "MBROWN", "AKOWALSKI", "LCHEN", "PGARCIA", "ADMIN"};
constexpr std::array kDocuments = {"Quarterly report.doc", "Invoice 4711",  "Budget 2027.xls", "Meeting notes",
                                   "Floor plan.dwg",       "Letterhead",    "Price list",      "Travel expenses",
                                   "Payroll run",          "Shipping label"};

using network::status::kAdding;
using network::status::kPrinting;
using network::status::kReady;

// Goes depth first through the containers. The visitor may change a queue's contents but must not
// add or remove objects, since the loops are still running over those vectors.
void ForEachQueue(std::vector<std::unique_ptr<SimObject>>& objects, const std::function<void(SimQueue&)>& visit) {
  for (auto& object : objects) {
    if (object->queue) visit(*object->queue);
    ForEachQueue(object->children, visit);
  }
}

// SimNetwork::AuthenticateJob undoes these four changes, so the two must be kept in step.
void HoldForAuthentication(network::Job& job) {
  job.flags |= network::kUserHold;
  network::JobDetails& details = job.details.Edit();
  details.status = network::status::kUserHold;
  details.stateReasons = {QStringLiteral("cups-held-for-authentication")};
  details.holdUntil = QStringLiteral("auth-info-required");
}

}  // namespace

// The pointer must not be null, as its contents are moved into the base class. The histories are
// filled before the timer starts, so the first beat finds them in place.
LiveNetwork::LiveNetwork(std::unique_ptr<SimNetwork> still, int beatMs) : SimNetwork(std::move(*still)) {
  for (SimTree& tree : Trees()) ForEachQueue(tree.top, [&](SimQueue& queue) { History(queue); });
  QObject::connect(&beat_, &QTimer::timeout, [this] { Beat(); });
  beat_.start(beatMs);
}

// What the queue printed over the last hours, so that its ended jobs are there from the start.
void LiveNetwork::History(SimQueue& queue) {
  constexpr int kEnded = 24;
  QDateTime ended = QDateTime::currentDateTime();
  for (int count = 0; count < kEnded; ++count) {
    network::Job job = NewJob(queue);
    // Steps back 60 to 1859 seconds per job, so appending keeps the newest first. The 24 jobs
    // reach back between 24 minutes and about 12 hours.
    ended = ended.addSecs(-60 - random_.bounded(1800));
    network::EndedJob done{job.id,
                           job.owner,
                           job.description,
                           network::status::kCompleted,
                           {},
                           {},
                           ended,
                           static_cast<int>(1 + random_.bounded(12)),
                           job.size,
                           random_.bounded(4) != 0};
    if (random_.bounded(8) == 0) {
      done.status = network::status::kCancelled;
      done.stateReasons = {QStringLiteral("job-canceled-by-user")};
      done.pages = 0;
    }
    queue.finished.push_back(std::move(done));
  }
}

// Serving comes before arriving, so a new job stays in the adding status at least until the next
// beat.
void LiveNetwork::Beat() {
  for (SimTree& tree : Trees()) {
    ForEachQueue(tree.top, [&](SimQueue& queue) {
      if (!queue.paused) Serve(queue);
      MaybeArrive(queue);
    });
  }
}

// Does one beat of work: if a job is printing, it advances or ends that job and returns. Otherwise
// it turns adding jobs to ready and starts the first ready job without a hold, so a queue starts
// one job at a time.
void LiveNetwork::Serve(SimQueue& queue) {
  for (auto job = queue.jobs.begin(); job != queue.jobs.end(); ++job) {
    if (job->details->status != kPrinting) continue;
    // A job that was already printing when the network was loaded has no entry; the map then
    // starts it at zero and it ends on this beat.
    if (--remaining_[job->id] <= 0) {
      remaining_.erase(job->id);
      // A few endings are told, the latest.
      constexpr std::size_t kEndingsTold = 8;
      // Makes room first, so the list stays within eight. It runs oldest first, while finished
      // below runs newest first.
      if (queue.endedJobs.size() >= kEndingsTold) queue.endedJobs.erase(queue.endedJobs.begin());
      queue.endedJobs.push_back({job->id,
                                 network::status::kCompleted,
                                 {QStringLiteral("job-completed-successfully")},
                                 {},
                                 job->details->impressions});
      queue.finished.insert(queue.finished.begin(), {job->id,
                                                     job->owner,
                                                     job->description,
                                                     network::status::kCompleted,
                                                     {},
                                                     {},
                                                     QDateTime::currentDateTime(),
                                                     job->details->impressions,
                                                     job->size,
                                                     true});
      if (queue.finished.size() > static_cast<std::size_t>(kMostEndedJobs)) queue.finished.pop_back();
      // Comes after both records are made, as they read from the job. The iterator is invalid
      // afterwards, and the return below leaves the loop before it is used again.
      queue.jobs.erase(job);
    } else {
      network::JobDetails& details = job->details.Edit();
      details.impressionsCompleted = std::min(details.impressions,
                                              details.impressionsCompleted + 1 + random_.bounded(2));
    }
    return;
  }
  for (network::Job& job : queue.jobs) {
    if (job.details->status == kAdding) {
      job.details.Edit().status = kReady;
      job.flags &= ~network::kEntryOpen;
    } else if (job.details->status == kReady && !(job.flags & (network::kUserHold | network::kOperatorHold))) {
      // Applies until AuthenticateJob sets "no-hold". The loop goes on, so a job waiting for
      // credentials does not block those behind it.
      if (!queue.password.isEmpty() && job.details->holdUntil != QLatin1String("no-hold")) {
        // The printer refuses a job that comes without the credentials: it waits for them.
        HoldForAuthentication(job);
        continue;
      }
      // Gives 2 to 6 beats and two impressions per beat. With 3 beats there are 6 impressions: the
      // count starts at 1, reaches 3 to 5 over two beats, and the third beat ends the job.
      remaining_[job.id] = 2 + random_.bounded(5);
      network::JobDetails& details = job.details.Edit();
      details.status = kPrinting;
      details.impressions = remaining_[job.id] * 2;
      details.impressionsCompleted = 1;
      return;
    }
  }
}

// Adds a job on about one beat in seven, as long as the queue accepts jobs and holds fewer than
// nine.
void LiveNetwork::MaybeArrive(SimQueue& queue) {
  if (queue.jobs.size() >= 9 || !queue.accepting || random_.bounded(7) != 0) return;
  queue.jobs.push_back(NewJob(queue));
}

network::Job LiveNetwork::NewJob(const SimQueue& queue) {
  network::Job job;
  // The counter as eight uppercase hex digits: 26 becomes "0000001A". History and arrivals share
  // it, so their ids do not collide.
  job.id = QString::number(nextId_++, 16).toUpper().rightJustified(8, QLatin1Char('0'));
  const QString user = QLatin1String(kUsers[random_.bounded(static_cast<int>(kUsers.size()))]);
  // Users live in the container of the queue's print server.
  auto home = network::ParseNdsPath(queue.hostServer).value_or(network::NdsPath{});
  // Swaps the server's name for the user's: a server "NDS:\\Tree\A\SRV" gives an owner
  // "NDS:\\Tree\A\JSMITH". If the host server is not a directory path, the tree is empty and so is
  // the owner.
  if (!home.parts.isEmpty()) home.parts.removeLast();
  home.parts << user;
  job.owner = home.tree.isEmpty() ? QString() : network::FormatNdsPath(home);
  job.description = QLatin1String(kDocuments[random_.bounded(static_cast<int>(kDocuments.size()))]);
  network::JobDetails& details = job.details.Edit();
  details.banner = user;
  details.status = kAdding;
  job.size = 1024 * (4 + random_.bounded(900));
  job.entryTime = QDateTime::currentDateTime();
  // Goes with the adding status; Serve clears it when it makes the job ready.
  job.flags = network::kEntryOpen;
  return job;
}

}  // namespace simnet
