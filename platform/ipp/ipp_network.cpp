#include "platform/ipp/ipp_network.h"

#include "platform/ipp/job_reading.h"
#include "platform/ipp/move_plan.h"
#include "platform/network/nds_path.h"

using network::Failure;

namespace ipp {
namespace {

constexpr const char* kPrinterAttributes[] = {
    "printer-name", "printer-info", "printer-state", "printer-is-accepting-jobs"};

QString Text(ipp_t* message, const char* name) {
  ipp_attribute_t* attribute = ippFindAttribute(message, name, IPP_TAG_ZERO);
  return QString::fromUtf8(attribute ? ippGetString(attribute, 0, nullptr) : "");
}

int JobId(const QString& id) {
  bool ok = false;
  const int number = id.toInt(&ok);
  if (!ok || number <= 0) throw Failure(QStringLiteral("There is no job %1 in the print queue.").arg(id));
  return number;
}

// The queue's order from a Get-Jobs answer. Each job is a group of its own, and the server writes
// job-priority before job-id, so the attributes are gathered by group, not by their order.
std::vector<QueuedJob> ReadOrder(ipp_t* answer) {
  std::vector<QueuedJob> order;
  QueuedJob job;
  const auto finish = [&] {
    if (job.id > 0) order.push_back(job);
    job = {};
  };
  for (ipp_attribute_t* a = ippFirstAttribute(answer); a; a = ippNextAttribute(answer)) {
    if (!ippGetName(a) || ippGetGroupTag(a) != IPP_TAG_JOB) {
      finish();
      continue;
    }
    const QLatin1String name(ippGetName(a));
    if (name == QLatin1String("job-id")) job.id = ippGetInteger(a, 0);
    else if (name == QLatin1String("job-priority")) job.priority = ippGetInteger(a, 0);
  }
  finish();
  return order;
}

void AddJobId(ipp_t* request, int id) {
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
}

}  // namespace

IppNetwork::IppNetwork(const std::vector<ServerAddress>& servers, Deadlines deadlines) {
  for (const ServerAddress& server : servers) servers_.push_back(std::make_unique<IppConnection>(server, deadlines));
  if (!servers_.empty()) preferred_ = servers_.front()->Address().tree;
}

QStringList IppNetwork::TreeNames() {
  QStringList names;
  for (const auto& server : servers_) names << server->Address().tree;
  return names;
}

QString IppNetwork::PreferredTree() { return preferred_; }

void IppNetwork::SetPreferredTree(const QString& tree) {
  if (IppConnection* server = Find(tree)) preferred_ = server->Address().tree;
}

IppConnection* IppNetwork::Find(const QString& tree) {
  for (const auto& server : servers_)
    if (server->Address().tree.compare(tree, Qt::CaseInsensitive) == 0) return server.get();
  return nullptr;
}

std::vector<network::DirEntry> IppNetwork::List(const QString& tree, const QStringList& container) {
  std::vector<network::DirEntry> entries;
  IppConnection* server = Find(tree);
  // A server's queues stand at the root; there are no containers.
  if (!server || !container.isEmpty()) return entries;
  try {
    IppMessage request = server->NewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    IppMessage answer = server->Send(std::move(request), "/");
    for (ipp_attribute_t* a = ippFindAttribute(answer.get(), "printer-name", IPP_TAG_NAME); a;
         a = ippFindNextAttribute(answer.get(), "printer-name", IPP_TAG_NAME))
      entries.push_back({QString::fromUtf8(ippGetString(a, 0, nullptr)), network::ObjectClass::Queue});
  } catch (const Failure&) {
    entries.clear();  // directory calls answer empty when the server does
  }
  return entries;
}

IppNetwork::Located IppNetwork::Locate(const QString& path) {
  if (path.isEmpty()) throw Failure(QStringLiteral("No print queue name was given."));
  const std::optional<network::NdsPath> parsed = network::ParseNdsPath(path);
  if (!parsed) throw Failure(QStringLiteral("Not a print queue name: ") + path);
  IppConnection* server = Find(parsed->tree);
  if (!server)
    throw Failure(QStringLiteral("%1 is not one of the configured print servers (SPOOLWARDEN_NETWORK).")
                      .arg(parsed->tree));
  if (parsed->parts.size() != 1 || parsed->parts.front().isEmpty())
    throw Failure(QStringLiteral("The print queue %1 does not exist: the queues of the print server %2 "
                                 "stand directly below it.").arg(path, server->Address().tree));
  return {*server, parsed->parts.front()};
}

network::QueueState IppNetwork::Queue(const QString& path) {
  const Located at = Locate(path);
  IppMessage request = at.server.NewPrinterRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, at.printer);
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(kPrinterAttributes)), nullptr, kPrinterAttributes);
  IppMessage answer = at.server.Send(std::move(request), "/");
  const ServerAddress& address = at.server.Address();
  network::QueueState state;
  state.name = Text(answer.get(), "printer-name");
  state.fullName = network::FormatNdsPath({address.tree, {state.name}});
  state.description = Text(answer.get(), "printer-info");
  state.hostServer = network::FormatNdsPath({address.tree, {address.tree}});
  ipp_attribute_t* printerState = ippFindAttribute(answer.get(), "printer-state", IPP_TAG_ENUM);
  state.paused = printerState && ippGetInteger(printerState, 0) == IPP_PSTATE_STOPPED;
  ipp_attribute_t* accepting = ippFindAttribute(answer.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  state.accepting = !accepting || ippGetBoolean(accepting, 0);
  return state;
}

std::vector<network::Job> IppNetwork::Jobs(const QString& queue) {
  const Located at = Locate(queue);
  IppMessage request = at.server.NewPrinterRequest(IPP_OP_GET_JOBS, at.printer);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                kJobAttributeCount, nullptr, kJobAttributes);
  IppMessage answer = at.server.Send(std::move(request), "/");
  return ReadJobs(answer.get(), at.server.Address().tree);
}

void IppNetwork::RemoveJob(const QString& queue, const QString& id) {
  const Located at = Locate(queue);
  IppMessage request = at.server.NewPrinterRequest(IPP_OP_CANCEL_JOB, at.printer);
  AddJobId(request.get(), JobId(id));
  at.server.Send(std::move(request), "/jobs/");
}

void IppNetwork::RemoveAllJobs(const QString& queue) {
  PrinterCommand(queue, IPP_OP_CANCEL_JOBS);
}

bool IppNetwork::JobCommand(const QString& queue, const QString& id, ipp_op_t operation) {
  const Located at = Locate(queue);
  IppMessage request = at.server.NewPrinterRequest(operation, at.printer);
  AddJobId(request.get(), JobId(id));
  const Answer answer = at.server.Exchange(std::move(request), "/jobs/");
  // The server says "not possible" for a job that is not held, finished or otherwise unfit.
  if (answer.status == IPP_STATUS_ERROR_NOT_POSSIBLE) return false;
  if (!answer.Succeeded()) throw Failure(answer.text);
  return true;
}

// Hold-Job and Release-Job rather than setting job-hold-until, which would leave it wrong.
bool IppNetwork::HoldJob(const QString& queue, const QString& id) { return JobCommand(queue, id, IPP_OP_HOLD_JOB); }
bool IppNetwork::ResumeJob(const QString& queue, const QString& id) { return JobCommand(queue, id, IPP_OP_RELEASE_JOB); }

void IppNetwork::MoveJob(const QString& queue, const QString& id, const QString& target) {
  const Located at = Locate(queue);
  const int moving = JobId(id), place = JobId(target);
  IppMessage request = at.server.NewPrinterRequest(IPP_OP_GET_JOBS, at.printer);
  const char* const wanted[] = {"job-id", "job-priority"};
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
  IppMessage answer = at.server.Send(std::move(request), "/");
  const std::vector<QueuedJob> order = ReadOrder(answer.get());
  for (int job : {moving, place})
    if (std::none_of(order.begin(), order.end(), [&](const QueuedJob& q) { return q.id == job; }))
      throw Failure(QStringLiteral("Job %1 is not in the print queue %2.").arg(job).arg(at.printer));
  const auto plan = PlanMove(order, moving, place);
  if (!plan)
    throw Failure(QStringLiteral("Job %1 cannot take the place of job %2: the queue's order does not fit "
                                 "in job priorities 1 to 100.").arg(moving).arg(place));
  for (const PriorityChange& change : *plan) {
    IppMessage set = at.server.NewPrinterRequest(IPP_OP_SET_JOB_ATTRIBUTES, at.printer);
    AddJobId(set.get(), change.id);
    ippAddInteger(set.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-priority", change.priority);
    at.server.Send(std::move(set), "/jobs/");
  }
}

void IppNetwork::PrinterCommand(const QString& queue, ipp_op_t operation) {
  const Located at = Locate(queue);
  at.server.Send(at.server.NewPrinterRequest(operation, at.printer), "/admin/");
}

void IppNetwork::PauseQueue(const QString& queue) { PrinterCommand(queue, IPP_OP_PAUSE_PRINTER); }
void IppNetwork::ResumeQueue(const QString& queue) { PrinterCommand(queue, IPP_OP_RESUME_PRINTER); }

void IppNetwork::SetAccepting(const QString& queue, bool accepting) {
  PrinterCommand(queue, accepting ? IPP_OP_CUPS_ACCEPT_JOBS : IPP_OP_CUPS_REJECT_JOBS);
}

}  // namespace ipp
