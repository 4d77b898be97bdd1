#include "platform/ipp/ipp_network.h"

#include "platform/ipp/ipp_groups.h"
#include "platform/ipp/job_authentication.h"
#include "platform/ipp/job_reading.h"
#include "platform/ipp/queue_reading.h"
#include "platform/network/job_credentials.h"
#include "platform/network/nds_path.h"
#include "platform/network/reprint_refusals.h"
#include "platform/network/state_reasons.h"
#include "platform/network/server_wait.h"
#include "platform/network/trust_prompt.h"

#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <unordered_map>

using network::Failure;

namespace ipp {
namespace {

Q_LOGGING_CATEGORY(NetworkLog, "spoolwarden.ipp", QtFatalMsg)

int JobId(const QString& id) {
  bool ok = false;
  const int number = id.toInt(&ok);
  if (!ok || number <= 0) throw Failure(QStringLiteral("There is no job %1 in the print queue.").arg(id));
  return number;
}

void AddJobId(ipp_t* request, int id) { ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id); }

// What a command asks of a printer, as the user knows it.
QString Doing(ipp_op_t operation) {
  switch (operation) {
    case IPP_OP_CANCEL_JOB: return QStringLiteral("deleting jobs");
    case IPP_OP_HOLD_JOB: return QStringLiteral("holding jobs");
    case IPP_OP_RELEASE_JOB: return QStringLiteral("releasing jobs");
    case IPP_OP_CUPS_AUTHENTICATE_JOB: return QStringLiteral("authenticating jobs");
    case IPP_OP_SET_JOB_ATTRIBUTES: return QStringLiteral("moving jobs");
    case IPP_OP_PAUSE_PRINTER: return QStringLiteral("pausing its queue");
    case IPP_OP_RESUME_PRINTER: return QStringLiteral("resuming its queue");
    case IPP_OP_CUPS_ACCEPT_JOBS: return QStringLiteral("opening its queue to new jobs");
    case IPP_OP_CUPS_REJECT_JOBS: return QStringLiteral("closing its queue to new jobs");
    case IPP_OP_RESTART_JOB: return QStringLiteral("printing jobs again");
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

// A pass shows what is kept of each watched queue once it is at most this old.
constexpr auto kFreshness = std::chrono::milliseconds(500);
// A pass waits for its rounds at most this long: a server slower than that shows what was last
// read of it until its own bound runs out, and one that has hung holds up no pass for long.
constexpr auto kPassWait = std::chrono::milliseconds(500);
// Closing waits this long for the watchers to end their subscriptions, then ends their waits.
constexpr auto kLeaveWait = std::chrono::milliseconds(600);

}  // namespace

IppNetwork::Server::Server(const ServerAddress& address_, Deadlines deadlines_, Pacing pacing, WindowWait& wait_,
                           StrandPool& pool_)
    : address(address_),
      deadlines(deadlines_),
      wait(wait_),
      pool(pool_),
      credentials(std::make_shared<ReadCredentials>()),
      trust(ServerTrust::Of(address_)),
      watcher(address_, deadlines_, pacing, places, credentials, wait_, pool_) {}

RequestWorker& IppNetwork::Server::Worker() {
  if (!worker) worker = std::make_unique<RequestWorker>(address, deadlines, credentials, wait, pool);
  return *worker;
}

IppNetwork::IppNetwork(const std::vector<ServerAddress>& servers, Deadlines deadlines, Pacing pacing,
                       BrowserMaker browsers)
    : deadlines_(deadlines), pacing_(pacing), browsers_(std::move(browsers)) {
  for (const ServerAddress& server : servers) {
    servers_.push_back(std::make_unique<Server>(server, deadlines, pacing, wait_, pool_));
    if (!byTree_.contains(server.tree.toLower())) byTree_.insert(server.tree.toLower(), servers_.back().get());
  }
  configured_ = servers_.size();
  if (!servers_.empty()) preferred_ = servers_.front()->address.tree;
}

IppNetwork::~IppNetwork() {
  discovery_.reset();
  // All watchers leave at once, so that closing takes one short wait, not one per server.
  const auto until = Clock::now() + kLeaveWait;
  for (const auto& server : servers_) server->watcher.LeaveBy(until);
  for (const auto& server : left_) server->watcher.LeaveBy(until);
  servers_.clear();
  left_.clear();
}

QStringList IppNetwork::TreeNames() {
  QStringList names;
  for (size_t i = 0; i < configured_; ++i) names << servers_[i]->address.tree;
  for (const AnnouncedTree& tree : announced_)
    if (!Configured(tree.address.tree)) names << tree.address.tree;
  return names;
}

void IppNetwork::FollowTrees(std::function<void()> changed) {
  treesChanged_ = std::move(changed);
  following_ = true;
  Discover();
}

bool IppNetwork::Discover() {
  if (!discovery_ && browsers_) {
    discovery_ = std::make_unique<TreeDiscovery>(
        browsers_(),
        [this](const std::vector<AnnouncedTree>& trees) {
          announced_ = trees;
          for (const AnnouncedTree& tree : announced_) FollowMove(tree);
          wait_.Wake();
          if (treesChanged_) treesChanged_();
        },
        [this] { wait_.Wake(); });
    discovery_->Start();
  }
  return discovery_ && discovery_->Browsing();
}

void IppNetwork::FindTrees(const QStringList& queues) {
  QStringList unknown;
  for (const QString& queue : queues)
    if (const std::optional<network::NdsPath> path = network::ParseNdsPath(queue);
        path && !Known(path->tree) && !unknown.contains(path->tree, Qt::CaseInsensitive))
      unknown << path->tree;
  if (unknown.isEmpty() || !Discover()) return;
  // Not only until the trees are seen: the first sighting of a server may be its ipp service,
  // and the ipps one, which it is to be reached over, come a moment later.
  {
    const network::ServerWait shown;
    wait_.Until([&] { return discovery_->Settled(); }, QDeadlineTimer(kSettleBound));
  }
  // Each tree found gets its server now, so that its queues are read when the browse has ended.
  for (const QString& tree : unknown) Find(tree);
  if (following_) return;
  discovery_.reset();
  announced_.clear();
}

void IppNetwork::FollowMove(const AnnouncedTree& tree) {
  const QString key = tree.address.tree.toLower();
  const auto used = byTree_.find(key);
  if (used == byTree_.end() || Configured(tree.address.tree) || used.value()->address == tree.address) return;
  // The server the tree was used at leaves; requests under way there finish first, since it lives
  // on with the network. The queues are read at the new place from the next read on, as at first.
  const auto at = std::find_if(servers_.begin(), servers_.end(),
                               [&](const auto& s) { return s.get() == used.value(); });
  qCInfo(NetworkLog).noquote() << "The print server" << tree.address.tree << "is now announced at" << tree.address.host
                               << (tree.address.tls ? "(ipps)" : "(ipp)") << "and is read there.";
  (*at)->watcher.Stop();
  left_.push_back(std::move(*at));
  *at = std::make_unique<Server>(tree.address, deadlines_, pacing_, wait_, pool_);
  used.value() = at->get();
}

bool IppNetwork::Known(const QString& tree) const { return byTree_.contains(tree.toLower()) || Announced(tree); }

bool IppNetwork::Configured(const QString& tree) const {
  for (size_t i = 0; i < configured_; ++i)
    if (servers_[i]->address.tree.compare(tree, Qt::CaseInsensitive) == 0) return true;
  return false;
}

const AnnouncedTree* IppNetwork::Announced(const QString& tree) const {
  if (Configured(tree)) return nullptr;
  for (const AnnouncedTree& announced : announced_)
    if (announced.address.tree.compare(tree, Qt::CaseInsensitive) == 0) return &announced;
  return nullptr;
}

QString IppNetwork::PreferredTree() { return preferred_; }

void IppNetwork::SetPreferredTree(const QString& tree) {
  if (Server* server = Find(tree)) preferred_ = server->address.tree;
}

IppNetwork::Server* IppNetwork::Find(const QString& tree) {
  const auto found = byTree_.constFind(tree.toLower());
  if (found != byTree_.constEnd()) return found.value();
  const AnnouncedTree* announced = Announced(tree);
  if (!announced) return nullptr;
  servers_.push_back(std::make_unique<Server>(announced->address, deadlines_, pacing_, wait_, pool_));
  byTree_.insert(tree.toLower(), servers_.back().get());
  return servers_.back().get();
}

void IppNetwork::CatchUp() {
  for (const auto& server : servers_) server->watcher.CatchUp();
}

std::vector<network::DirEntry> IppNetwork::List(const QString& tree, const QStringList& container) {
  std::vector<network::DirEntry> entries;
  if (!container.isEmpty()) return entries;  // a server's queues stand at the root; there are no containers
  // An announced CUPS server's tree holds the queues it announces.
  if (const AnnouncedTree* announced = Announced(tree); announced && announced->cupsServer) {
    for (const QString& name : announced->queues) entries.push_back({name, network::ObjectClass::Queue});
    return entries;
  }
  Server* server = Find(tree);
  if (!server) return entries;
  // A server that has just failed to answer is not asked again before the next pass.
  if (server->watcher.Unreachable() || server->trust->Declined()) return entries;
  try {
    const std::vector<QString> names = server->Worker().Run(
        [&](IppConnection& connection) { return server->places.Names(connection, Passwords::NotAsked); });
    for (const QString& name : names) entries.push_back({name, network::ObjectClass::Queue});
  } catch (const PasswordFailure&) {
    // The server is there; browsing shows what it shows without a password: nothing.
  } catch (const TransportFailure& failure) {
    server->watcher.NoteUnreachable(failure.Message());
  } catch (const Failure&) {
    // Directory calls answer empty when the server does.
  }
  return entries;
}

IppNetwork::Located IppNetwork::Locate(const QString& path) {
  if (path.isEmpty()) throw Failure(QStringLiteral("No print queue name was given."));
  const std::optional<network::NdsPath> parsed = network::ParseNdsPath(path);
  if (!parsed) throw Failure(QStringLiteral("Not a print queue name: ") + path);
  Server* server = Find(parsed->tree);
  if (!server)
    throw Failure(QStringLiteral("%1 is not one of the configured print servers (SPOOLWARDEN_NETWORK), nor one "
                                 "that this network announces.")
                      .arg(parsed->tree));
  if (parsed->parts.size() != 1 || parsed->parts.front().isEmpty())
    throw Failure(QStringLiteral("The print queue %1 does not exist: the queues of the print server %2 "
                                 "stand directly below it.")
                      .arg(path, server->address.tree));
  return {*server, parsed->parts.front()};
}

template <typename Work>
auto IppNetwork::OnServer(const QString& queue, Work work) {
  const Located at = Locate(queue);
  return at.server.Worker().Run([&](IppConnection& connection) { return work(at, connection); });
}

QueuePlace IppNetwork::Place(const Located& at, IppConnection& connection) {
  return at.server.places.Find(connection, at.printer);
}

QueuePlace IppNetwork::Offering(const Located& at, IppConnection& connection, ipp_op_t operation) {
  QueuePlace queue = Place(at, connection);
  Require(queue, operation);
  return queue;
}

void IppNetwork::RefuseDeclined(const Located& at) {
  if (at.server.trust->Declined()) throw UntrustedFailure(at.server.trust->Refusal());
}

network::QueueState IppNetwork::Queue(const QString& path, network::Reading reading) {
  const Located at = Locate(path);
  RefuseDeclined(at);
  return at.server.watcher.Queue(at.printer, reading, [&] {
    return at.server.Worker().Run(
        [&](IppConnection& connection) { return ReadPrinter(connection, Place(at, connection)); });
  });
}

network::JobsRead IppNetwork::Jobs(const QString& queue, network::Reading reading) {
  const Located at = Locate(queue);
  RefuseDeclined(at);
  return at.server.watcher.Jobs(at.printer, reading, [&] {
    return at.server.Worker().Run(
        [&](IppConnection& connection) { return ReadQueueJobs(connection, Place(at, connection)); });
  });
}

void IppNetwork::Freshen(std::chrono::milliseconds nextPass) {
  const auto now = Clock::now();
  const std::optional<Clock::time_point> expected = nextPass.count() > 0 ? std::optional(now + nextPass) : std::nullopt;
  // A certificate a watcher refused is put to the user here, once, before the pass reads.
  for (const auto& server : servers_)
    if (const auto question = server->trust->TakeQuestion())
      server->trust->Answer(*question, network::AskTrust(*question));
  std::vector<std::pair<ServerWatcher*, quint64>> rounds;
  for (const auto& server : servers_) {
    server->watcher.ExpectPass(expected);
    if (const auto round = server->watcher.RoundSince(now - kFreshness)) rounds.emplace_back(&server->watcher, *round);
  }
  if (rounds.empty()) return;
  const network::ServerWait shown;
  wait_.Until(
      [&] {
        return std::all_of(rounds.begin(), rounds.end(),
                           [](const auto& round) { return round.first->RoundDone(round.second); });
      },
      QDeadlineTimer(kPassWait));
}

void IppNetwork::ReadAhead(const QStringList& queues) {
  std::vector<std::pair<Server*, std::vector<QString>>> reads;  // each server's, in the order named
  std::unordered_map<const Server*, std::size_t> readOf;        // where a server's is in `reads`
  for (const QString& queue : queues) {
    std::optional<Located> at;
    try {
      at.emplace(Locate(queue));
    } catch (const Failure&) {
      continue;  // the add says why
    }
    Server* server = &at->server;
    if (server->trust->Declined() || server->watcher.Unreachable()) continue;
    const auto [place, first] = readOf.try_emplace(server, reads.size());
    if (first) reads.push_back({server, {}});
    std::vector<QString>& printers = reads[place->second].second;
    if (std::find(printers.begin(), printers.end(), at->printer) == printers.end()) printers.push_back(at->printer);
  }
  if (reads.empty()) return;
  std::atomic<size_t> left = reads.size();
  for (auto& [server, printers] : reads)
    server->watcher.ReadAhead(std::move(printers), [&] {
      --left;
      wait_.Wake();
    });
  const network::ServerWait shown;
  // Each read is bounded, and a server that does not answer is not asked for its other queues.
  wait_.Until([&] { return left == 0; }, QDeadlineTimer(QDeadlineTimer::Forever));
}

QString IppNetwork::CertificateOf(const QString& tree) {
  const Server* server = Find(tree);
  return server ? server->trust->Shown() : QString();
}

void IppNetwork::Forget(const QString& queue) {
  try {
    const Located at = Locate(queue);
    at.server.watcher.Forget(at.printer);
  } catch (const Failure&) {
    // Never watched: nothing to forget.
  }
}

Answer IppNetwork::CancelJob(IppConnection& connection, const QueuePlace& queue, int id) {
  IppMessage request = connection.NewPrinterRequest(IPP_OP_CANCEL_JOB, queue);
  AddJobId(request.get(), id);
  return connection.Exchange(std::move(request), queue.Resource("/jobs/"));
}

void IppNetwork::RemoveJob(const QString& queue, const QString& id) {
  const int job = JobId(id);
  OnServer(queue, [&](const Located& at, IppConnection& connection) {
    const QueuePlace place = Offering(at, connection, IPP_OP_CANCEL_JOB);
    const Answer answer = CancelJob(connection, place, job);
    if (!answer.Succeeded()) throw Failure(answer.text);
    at.server.watcher.KeepAfterCommand(connection, at.printer, place, false);
  });
}

void IppNetwork::RemoveAllJobs(const QString& queue) {
  OnServer(queue, [&](const Located& at, IppConnection& connection) {
    const QueuePlace place = Place(at, connection);
    if (place.Offers(IPP_OP_CANCEL_JOBS) || place.Offers(IPP_OP_PURGE_JOBS)) {
      const ipp_op_t operation = place.Offers(IPP_OP_CANCEL_JOBS) ? IPP_OP_CANCEL_JOBS : IPP_OP_PURGE_JOBS;
      SendToQueue(connection, connection.NewPrinterRequest(operation, place), place, "/admin/");
    } else {
      // A printer that cancels no whole queue has its jobs cancelled one by one.
      Require(place, IPP_OP_CANCEL_JOB);
      for (const QueuedJob& job : Order(connection, place)) {
        const Answer answer = CancelJob(connection, place, job.id);
        if (!answer.Succeeded() && !AlreadyEnded(answer.status)) throw Failure(answer.text);
      }
    }
    at.server.watcher.KeepAfterCommand(connection, at.printer, place, false);
  });
}

std::vector<QueuedJob> IppNetwork::Order(IppConnection& connection, const QueuePlace& queue) {
  IppMessage request = connection.NewPrinterRequest(IPP_OP_GET_JOBS, queue);
  const char* const wanted[] = {"job-id", "job-priority"};
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
  IppMessage answer = SendToQueue(connection, std::move(request), queue, "/");
  return ReadJobOrder(answer.get());
}

bool IppNetwork::JobCommand(const QString& queue, const QString& id, ipp_op_t operation) {
  const int job = JobId(id);
  return OnServer(queue, [&](const Located& at, IppConnection& connection) {
    const QueuePlace place = Offering(at, connection, operation);
    IppMessage request = connection.NewPrinterRequest(operation, place);
    AddJobId(request.get(), job);
    const Answer answer = connection.Exchange(std::move(request), place.Resource("/jobs/"));
    // The server says "not possible" for a job that is not held, finished or otherwise unfit.
    if (answer.status == IPP_STATUS_ERROR_NOT_POSSIBLE) return false;
    if (!answer.Succeeded()) throw Failure(answer.text);
    at.server.watcher.KeepAfterCommand(connection, at.printer, place, false);
    return true;
  });
}

// Hold-Job and Release-Job rather than setting job-hold-until, which would leave it wrong.
bool IppNetwork::HoldJob(const QString& queue, const QString& id) { return JobCommand(queue, id, IPP_OP_HOLD_JOB); }
bool IppNetwork::ResumeJob(const QString& queue, const QString& id) {
  return JobCommand(queue, id, IPP_OP_RELEASE_JOB);
}

// What the server asks for is asked on the window's thread, while the request waits; the requests
// run on the worker.
bool IppNetwork::AuthenticateJob(const QString& queue, const QString& id) {
  const int number = JobId(id);
  return OnServer(queue, [&](const Located& at, IppConnection& connection) {
    const QueuePlace place = Offering(at, connection, IPP_OP_CUPS_AUTHENTICATE_JOB);
    const std::optional<network::Job> held = ReadJobNow(connection, place, number);
    const QString job = held ? network::JobNamed(id, held->description) : id;
    if (!held || !network::HeldForAuthentication(*held)) throw Failure(network::NoLongerHeldText(job));
    const network::CredentialsRequest request{
        at.server.address.tree, place.name, job,
        network::CredentialFields(AuthInfoRequired(connection, place), network::LoginName())};
    // No value is asked for that could not be sent safely.
    if (!request.fields.empty()) connection.SecureForCredentials();
    const auto ask = [&](const network::CredentialsRequest& question) {
      std::optional<std::vector<network::CredentialField>> answer;
      at.server.wait.OnWindow([&] { answer = network::AskCredentials(question); });
      return answer;
    };
    const bool given = network::GiveCredentials(request, ask, [&](const std::vector<network::CredentialField>& values) {
      SendAuthentication(connection, place, number, values, job);
      return !HeldAgain(connection, place, number);
    });
    at.server.watcher.KeepAfterCommand(connection, at.printer, place, false);
    return given;
  });
}

void IppNetwork::MoveJob(const QString& queue, const QString& id, const QString& target) {
  const int moving = JobId(id), into = JobId(target);
  OnServer(queue, [&](const Located& at, IppConnection& connection) {
    const QueuePlace place = Offering(at, connection, IPP_OP_SET_JOB_ATTRIBUTES);
    const std::vector<QueuedJob> order = Order(connection, place);
    for (int job : {moving, into})
      if (std::none_of(order.begin(), order.end(), [&](const QueuedJob& q) { return q.id == job; }))
        throw Failure(QStringLiteral("Job %1 is not in the print queue %2.").arg(job).arg(at.printer));
    const auto plan = PlanMove(order, moving, into);
    if (!plan)
      throw Failure(QStringLiteral("Job %1 cannot take the place of job %2: the queue's order does not fit "
                                   "in job priorities 1 to 100.")
                        .arg(moving)
                        .arg(into));
    for (const PriorityChange& change : *plan) {
      IppMessage set = connection.NewPrinterRequest(IPP_OP_SET_JOB_ATTRIBUTES, place);
      AddJobId(set.get(), change.id);
      ippAddInteger(set.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-priority", change.priority);
      connection.Send(std::move(set), place.Resource("/jobs/"));
    }
    at.server.watcher.KeepAfterCommand(connection, at.printer, place, false);
  });
}

void IppNetwork::SwitchPrinter(const QString& queue, ipp_op_t operation, bool (*done)(const network::QueueState&)) {
  OnServer(queue, [&](const Located& at, IppConnection& connection) {
    const QueuePlace place = Place(at, connection);
    // Asking for what already is needs no operation: Delete all Jobs puts the pause back so.
    if (!place.Offers(operation) && done(ReadPrinter(connection, place))) return;
    Require(place, operation);
    SendToQueue(connection, connection.NewPrinterRequest(operation, place), place, "/admin/");
    at.server.watcher.KeepAfterCommand(connection, at.printer, place, true);
  });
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
  else SwitchPrinter(queue, IPP_OP_CUPS_REJECT_JOBS, [](const network::QueueState& q) { return !q.accepting; });
}

void IppNetwork::WatchEnded(const QString& queue) {
  const Located at = Locate(queue);
  at.server.watcher.Ended().Open(at.printer);
  // The first read comes at once, in a round of its own, not at the next pass.
  at.server.watcher.RoundSince(Clock::now());
}

void IppNetwork::StopEnded(const QString& queue) {
  try {
    const Located at = Locate(queue);
    at.server.watcher.Ended().Close(at.printer);
  } catch (const Failure&) {
    // Never watched: nothing to stop.
  }
}

std::optional<network::EndedRead> IppNetwork::EndedJobs(const QString& queue) {
  const Located at = Locate(queue);
  return at.server.watcher.Ended().Kept(at.printer);
}

void IppNetwork::Reprint(const QString& queue, const QString& id) {
  using network::ReprintRefusal;
  const int job = JobId(id);
  OnServer(queue, [&](const Located& at, IppConnection& connection) {
    const QueuePlace place = Offering(at, connection, IPP_OP_RESTART_JOB);
    IppMessage request = connection.NewPrinterRequest(IPP_OP_RESTART_JOB, place);
    AddJobId(request.get(), job);
    const Answer answer = connection.Exchange(std::move(request), place.Resource("/jobs/"));
    if (answer.status == IPP_STATUS_ERROR_NOT_FOUND)
      throw Failure(network::ReprintRefusalText(ReprintRefusal::Purged, id, at.printer));
    // "Not possible": a job that has not ended, or one whose files the server no longer keeps.
    if (answer.status == IPP_STATUS_ERROR_NOT_POSSIBLE) {
      const bool ended = ReadJobEnding(connection, place, job).has_value();
      throw Failure(
          network::ReprintRefusalText(ended ? ReprintRefusal::FilesGone : ReprintRefusal::NotEnded, id, at.printer));
    }
    if (!answer.Succeeded()) throw Failure(answer.text);
    at.server.watcher.KeepAfterCommand(connection, at.printer, place, false);
  });
}

}  // namespace ipp
