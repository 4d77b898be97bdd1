#include "platform/ipp/ipp_network.h"

#include "platform/ipp/ipp_groups.h"
#include "platform/ipp/queue_reading.h"
#include "platform/network/fresh_reads.h"
#include "platform/network/nds_path.h"

using network::Failure;

namespace ipp {
namespace {

int JobId(const QString& id) {
  bool ok = false;
  const int number = id.toInt(&ok);
  if (!ok || number <= 0) throw Failure(QStringLiteral("There is no job %1 in the print queue.").arg(id));
  return number;
}

// The queue's order from a Get-Jobs answer; a priority of another type counts as not sent.
std::vector<QueuedJob> ReadOrder(ipp_t* answer) {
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

void AddJobId(ipp_t* request, int id) {
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
}

// What a command asks of a printer, as the user knows it.
QString Doing(ipp_op_t operation) {
  switch (operation) {
    case IPP_OP_CANCEL_JOB: return QStringLiteral("deleting jobs");
    case IPP_OP_HOLD_JOB: return QStringLiteral("holding jobs");
    case IPP_OP_RELEASE_JOB: return QStringLiteral("releasing jobs");
    case IPP_OP_SET_JOB_ATTRIBUTES: return QStringLiteral("moving jobs");
    case IPP_OP_PAUSE_PRINTER: return QStringLiteral("pausing its queue");
    case IPP_OP_RESUME_PRINTER: return QStringLiteral("resuming its queue");
    case IPP_OP_CUPS_ACCEPT_JOBS: return QStringLiteral("opening its queue to new jobs");
    case IPP_OP_CUPS_REJECT_JOBS: return QStringLiteral("closing its queue to new jobs");
    default: return QString::fromUtf8(ippOpString(operation));
  }
}

// A printer's own service is told no command that it does not list among its operations: it would
// refuse it, and each printer words that differently.
void Require(const QueuePlace& queue, ipp_op_t operation) {
  if (!queue.Offers(operation))
    throw Failure(QStringLiteral("The printer %1 does not offer %2.").arg(queue.name, Doing(operation)));
}

// Whether a cancel failed only because the job ended meanwhile.
bool AlreadyEnded(ipp_status_t status) {
  return status == IPP_STATUS_ERROR_NOT_POSSIBLE || status == IPP_STATUS_ERROR_NOT_FOUND;
}

}  // namespace

IppNetwork::Server::Server(const ServerAddress& address, Deadlines deadlines)
    : connection(address, deadlines), watcher(address, deadlines, places) {}

IppNetwork::IppNetwork(const std::vector<ServerAddress>& servers, Deadlines deadlines) {
  for (const ServerAddress& server : servers) servers_.push_back(std::make_unique<Server>(server, deadlines));
  if (!servers_.empty()) preferred_ = servers_.front()->connection.Address().tree;
}

QStringList IppNetwork::TreeNames() {
  QStringList names;
  for (const auto& server : servers_) names << server->connection.Address().tree;
  return names;
}

QString IppNetwork::PreferredTree() { return preferred_; }

void IppNetwork::SetPreferredTree(const QString& tree) {
  if (Server* server = Find(tree)) preferred_ = server->connection.Address().tree;
}

IppNetwork::Server* IppNetwork::Find(const QString& tree) {
  for (const auto& server : servers_)
    if (server->connection.Address().tree.compare(tree, Qt::CaseInsensitive) == 0) return server.get();
  return nullptr;
}

void IppNetwork::CatchUp() {
  for (const auto& server : servers_) server->watcher.CatchUp();
}

std::vector<network::DirEntry> IppNetwork::List(const QString& tree, const QStringList& container) {
  std::vector<network::DirEntry> entries;
  Server* server = Find(tree);
  // A server's queues stand at the root; there are no containers.
  if (!server || !container.isEmpty()) return entries;
  try {
    for (const QString& name : server->places.Names(server->connection, Passwords::NotAsked))
      entries.push_back({name, network::ObjectClass::Queue});
  } catch (const Failure&) {
    entries.clear();  // directory calls answer empty when the server does
  }
  return entries;
}

IppNetwork::Located IppNetwork::Locate(const QString& path) {
  if (path.isEmpty()) throw Failure(QStringLiteral("No print queue name was given."));
  const std::optional<network::NdsPath> parsed = network::ParseNdsPath(path);
  if (!parsed) throw Failure(QStringLiteral("Not a print queue name: ") + path);
  Server* server = Find(parsed->tree);
  if (!server)
    throw Failure(QStringLiteral("%1 is not one of the configured print servers (SPOOLWARDEN_NETWORK).")
                      .arg(parsed->tree));
  if (parsed->parts.size() != 1 || parsed->parts.front().isEmpty())
    throw Failure(QStringLiteral("The print queue %1 does not exist: the queues of the print server %2 "
                                 "stand directly below it.").arg(path, server->connection.Address().tree));
  return {*server, server->connection, parsed->parts.front()};
}

QueuePlace IppNetwork::Place(const Located& at) { return at.server.places.Find(at.connection, at.printer); }

QueuePlace IppNetwork::Offering(const Located& at, ipp_op_t operation) {
  QueuePlace queue = Place(at);
  Require(queue, operation);
  return queue;
}

template <typename Read>
auto IppNetwork::FirstRead(const Located& at, Read read) {
  // A command waits for the server as long as it must; a first read of a server that has just
  // failed to answer fails at once, so that its queues cost one wait in all.
  if (const auto why = at.server.watcher.Unreachable(); why && !network::ReadsMustBeFresh())
    throw TransportFailure(*why);
  const quint64 ticket = at.server.watcher.Ticket();
  try {
    return std::make_pair(read(), ticket);
  } catch (const TransportFailure& failure) {
    at.server.watcher.NoteUnreachable(failure.Message());
    throw;
  }
}

void IppNetwork::BringUpToDate(const Located& at, const QueuePlace& queue, bool printerToo) {
  ServerWatcher& watcher = at.server.watcher;
  try {
    if (printerToo) {
      const quint64 ticket = watcher.Ticket();
      watcher.KeepState(at.printer, ReadPrinter(at.connection, queue), ticket);
    }
    const quint64 ticket = watcher.Ticket();
    watcher.KeepJobs(at.printer, ReadQueueJobs(at.connection, queue), ticket);
  } catch (const Failure&) {
    // The command was carried out; the watcher's next look at the server tells the rest.
  }
}

network::QueueState IppNetwork::Queue(const QString& path) {
  const Located at = Locate(path);
  if (!network::ReadsMustBeFresh())
    if (auto kept = at.server.watcher.State(at.printer)) return std::move(*kept);
  auto [state, ticket] = FirstRead(at, [&] { return ReadPrinter(at.connection, Place(at)); });
  at.server.watcher.Watch(at.printer, state, ticket);
  return state;
}

std::vector<network::Job> IppNetwork::Jobs(const QString& queue) {
  const Located at = Locate(queue);
  if (!network::ReadsMustBeFresh())
    if (auto kept = at.server.watcher.Jobs(at.printer)) return std::move(*kept);
  auto [jobs, ticket] = FirstRead(at, [&] { return ReadQueueJobs(at.connection, Place(at)); });
  at.server.watcher.KeepJobs(at.printer, jobs, ticket);
  return jobs;
}

Answer IppNetwork::CancelJob(const Located& at, const QueuePlace& queue, int id) {
  IppMessage request = at.connection.NewPrinterRequest(IPP_OP_CANCEL_JOB, queue);
  AddJobId(request.get(), id);
  return at.connection.Exchange(std::move(request), queue.Resource("/jobs/"));
}

void IppNetwork::RemoveJob(const QString& queue, const QString& id) {
  const Located at = Locate(queue);
  const QueuePlace place = Offering(at, IPP_OP_CANCEL_JOB);
  const Answer answer = CancelJob(at, place, JobId(id));
  if (!answer.Succeeded()) throw Failure(answer.text);
  BringUpToDate(at, place, false);
}

void IppNetwork::RemoveAllJobs(const QString& queue) {
  const Located at = Locate(queue);
  const QueuePlace place = Place(at);
  if (place.Offers(IPP_OP_CANCEL_JOBS) || place.Offers(IPP_OP_PURGE_JOBS)) {
    const ipp_op_t operation = place.Offers(IPP_OP_CANCEL_JOBS) ? IPP_OP_CANCEL_JOBS : IPP_OP_PURGE_JOBS;
    at.connection.Send(at.connection.NewPrinterRequest(operation, place), place.Resource("/admin/"));
  } else {
    // A printer that cancels no whole queue has its jobs cancelled one by one.
    Require(place, IPP_OP_CANCEL_JOB);
    for (const QueuedJob& job : Order(at, place)) {
      const Answer answer = CancelJob(at, place, job.id);
      if (!answer.Succeeded() && !AlreadyEnded(answer.status)) throw Failure(answer.text);
    }
  }
  BringUpToDate(at, place, false);
}

std::vector<QueuedJob> IppNetwork::Order(const Located& at, const QueuePlace& queue) {
  IppMessage request = at.connection.NewPrinterRequest(IPP_OP_GET_JOBS, queue);
  const char* const wanted[] = {"job-id", "job-priority"};
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
  IppMessage answer = at.connection.Send(std::move(request), queue.Resource("/"));
  return ReadOrder(answer.get());
}

bool IppNetwork::JobCommand(const QString& queue, const QString& id, ipp_op_t operation) {
  const Located at = Locate(queue);
  const QueuePlace place = Offering(at, operation);
  IppMessage request = at.connection.NewPrinterRequest(operation, place);
  AddJobId(request.get(), JobId(id));
  const Answer answer = at.connection.Exchange(std::move(request), place.Resource("/jobs/"));
  // The server says "not possible" for a job that is not held, finished or otherwise unfit.
  if (answer.status == IPP_STATUS_ERROR_NOT_POSSIBLE) return false;
  if (!answer.Succeeded()) throw Failure(answer.text);
  BringUpToDate(at, place, false);
  return true;
}

// Hold-Job and Release-Job rather than setting job-hold-until, which would leave it wrong.
bool IppNetwork::HoldJob(const QString& queue, const QString& id) { return JobCommand(queue, id, IPP_OP_HOLD_JOB); }
bool IppNetwork::ResumeJob(const QString& queue, const QString& id) { return JobCommand(queue, id, IPP_OP_RELEASE_JOB); }

void IppNetwork::MoveJob(const QString& queue, const QString& id, const QString& target) {
  const Located at = Locate(queue);
  const QueuePlace place = Offering(at, IPP_OP_SET_JOB_ATTRIBUTES);
  const int moving = JobId(id), into = JobId(target);
  const std::vector<QueuedJob> order = Order(at, place);
  for (int job : {moving, into})
    if (std::none_of(order.begin(), order.end(), [&](const QueuedJob& q) { return q.id == job; }))
      throw Failure(QStringLiteral("Job %1 is not in the print queue %2.").arg(job).arg(at.printer));
  const auto plan = PlanMove(order, moving, into);
  if (!plan)
    throw Failure(QStringLiteral("Job %1 cannot take the place of job %2: the queue's order does not fit "
                                 "in job priorities 1 to 100.").arg(moving).arg(into));
  for (const PriorityChange& change : *plan) {
    IppMessage set = at.connection.NewPrinterRequest(IPP_OP_SET_JOB_ATTRIBUTES, place);
    AddJobId(set.get(), change.id);
    ippAddInteger(set.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-priority", change.priority);
    at.connection.Send(std::move(set), place.Resource("/jobs/"));
  }
  BringUpToDate(at, place, false);
}

void IppNetwork::SwitchPrinter(const QString& queue, ipp_op_t operation, bool (*done)(const network::QueueState&)) {
  const Located at = Locate(queue);
  const QueuePlace place = Place(at);
  // Asking for what already is needs no operation: Delete all Jobs puts the pause back so.
  if (!place.Offers(operation) && done(ReadPrinter(at.connection, place))) return;
  Require(place, operation);
  at.connection.Send(at.connection.NewPrinterRequest(operation, place), place.Resource("/admin/"));
  BringUpToDate(at, place, true);
}

void IppNetwork::PauseQueue(const QString& queue) {
  SwitchPrinter(queue, IPP_OP_PAUSE_PRINTER, [](const network::QueueState& q) { return q.paused; });
}

void IppNetwork::ResumeQueue(const QString& queue) {
  SwitchPrinter(queue, IPP_OP_RESUME_PRINTER, [](const network::QueueState& q) { return !q.paused; });
}

void IppNetwork::SetAccepting(const QString& queue, bool accepting) {
  if (accepting)
    SwitchPrinter(queue, IPP_OP_CUPS_ACCEPT_JOBS, [](const network::QueueState& q) { return q.accepting; });
  else
    SwitchPrinter(queue, IPP_OP_CUPS_REJECT_JOBS, [](const network::QueueState& q) { return !q.accepting; });
}

}  // namespace ipp
