/*
 * Keeps directory trees of containers and queues in memory and answers a print network's calls
 * from them. A queue operation goes through Enter, which counts the call and throws a matching
 * scripted failure, then through Locate, which walks the path to the queue, and then reads or
 * changes that queue in place. Trouble is reported by throwing Failure, while List gives an empty
 * result instead. The trees, counts and scripted failures are shared state, so what one call
 * changes the next one sees.
 */
#include "platform/simnet/sim_network.h"

#include "platform/network/job_credentials.h"
#include "platform/network/job_status.h"
#include "platform/network/reprint_refusals.h"
#include "platform/network/state_reasons.h"

#include <algorithm>

namespace simnet {

using network::Failure;
using network::NdsPath;
using network::ObjectClass;

namespace {

// Tree names, object names and the queue paths of scripted failures are compared without regard to
// case; job ids are compared exactly.
bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Takes the first match, so of two siblings whose names differ in case alone, a path reaches the
// one added first.
SimObject* FindChild(std::vector<std::unique_ptr<SimObject>>& objects, const QString& name) {
  for (auto& object : objects)
    if (Same(object->name, name)) return object.get();
  return nullptr;
}

QString QueueText(const QString& path) { return path.isEmpty() ? QStringLiteral("(no name)") : path; }

}  // namespace

// An existing tree of that name is given back unchanged. A new one becomes the preferred tree if
// none is set yet. The reference stays valid when more trees are added, since a deque does not
// move its elements on push_back.
SimTree& SimNetwork::AddTree(const QString& name) {
  if (SimTree* tree = FindTree(name)) return *tree;
  trees_.push_back({name, {}});
  if (preferred_.isEmpty()) preferred_ = name;
  return trees_.back();
}

SimTree* SimNetwork::FindTree(const QString& name) {
  for (SimTree& tree : trees_)
    if (Same(tree.name, name)) return &tree;
  return nullptr;
}

// AddTree creates the tree if needed, but the containers on the way must exist or this throws. The
// reference survives later additions because the vectors hold pointers to the objects, not the
// objects themselves.
SimObject& SimNetwork::AddObject(const QString& containerPath, const QString& name, ObjectClass cls) {
  const auto path = network::ParseNdsPath(containerPath);
  if (!path) throw Failure(QStringLiteral("Not a directory path: ") + containerPath);
  SimTree& tree = AddTree(path->tree);
  auto* level = &tree.top;
  for (const QString& part : path->parts) {
    SimObject* container = FindChild(*level, part);
    if (!container) throw Failure(QStringLiteral("No container ") + part + " in " + containerPath);
    level = &container->children;
  }
  auto object = std::make_unique<SimObject>();
  object->name = name;
  object->objectClass = cls;
  // Locate recognizes a queue by this pointer, not by the object's class.
  if (cls == ObjectClass::Queue) object->queue = std::make_unique<SimQueue>();
  level->push_back(std::move(object));
  return *level->back();
}

// For "NDS:\\Tree\A\B\Q" this finds or creates A as an organization and B as an organizational
// unit, then adds Q under B. A path that names a tree alone has no queue name and throws before
// anything is created.
SimQueue& SimNetwork::AddQueue(const QString& path, const QString& description, const QString& hostServer) {
  const auto parsed = network::ParseNdsPath(path);
  if (!parsed || parsed->parts.isEmpty()) throw Failure(QStringLiteral("Not a queue path: ") + path);
  SimTree& tree = AddTree(parsed->tree);
  auto* level = &tree.top;
  // Stops before the last part, which is the queue's own name. With a single part the loop does
  // not run and the queue goes to the top of the tree.
  for (qsizetype i = 0; i + 1 < parsed->parts.size(); ++i) {
    SimObject* container = FindChild(*level, parsed->parts[i]);
    if (!container) {
      auto created = std::make_unique<SimObject>();
      created->name = parsed->parts[i];
      created->objectClass = i == 0 ? ObjectClass::Organization : ObjectClass::OrganizationalUnit;
      level->push_back(std::move(created));
      container = level->back().get();
    }
    level = &container->children;
  }
  auto object = std::make_unique<SimObject>();
  object->name = parsed->parts.last();
  object->objectClass = ObjectClass::Queue;
  object->queue = std::make_unique<SimQueue>();
  object->queue->description = description;
  object->queue->hostServer = hostServer;
  level->push_back(std::move(object));
  return *level->back()->queue;
}

// Gives null where Locate would throw. It bypasses Enter, so looking up a queue this way neither
// counts as a call nor meets a scripted failure.
SimQueue* SimNetwork::FindQueue(const QString& path) {
  try {
    return Locate(path).queue;
  } catch (const Failure&) {
    return nullptr;
  }
}

// One operation can have several failures, for example one per queue. Of those that match a call,
// Enter throws the one added first.
void SimNetwork::Fail(Operation op, const QString& message, const QString& queuePath) {
  failures_.insert({op, {message, queuePath}});
}

int SimNetwork::Calls(Operation op) const {
  const auto found = calls_.find(op);
  return found == calls_.end() ? 0 : found->second;
}

// Counts before it looks for a failure, so calls that fail are counted too. A failure without a
// queue path matches any queue; otherwise the path is compared as the caller wrote it, not in its
// canonical form.
void SimNetwork::Enter(Operation op, const QString& queue) {
  ++calls_[op];
  const auto [first, last] = failures_.equal_range(op);
  for (auto it = first; it != last; ++it)
    if (it->second.queue.isEmpty() || Same(it->second.queue, queue)) throw Failure(it->second.message);
}

// Walks from the tree down, collecting the names as they are stored: a part given as "sales" that
// finds "Sales" puts "Sales" into the canonical path. It does not ask whether the directory is
// available, so queues can still be reached by path while browsing gives nothing.
SimNetwork::Located SimNetwork::Locate(const QString& path) {
  if (path.isEmpty()) throw Failure(QStringLiteral("No print queue name was given."));
  const auto parsed = network::ParseNdsPath(path);
  if (!parsed) throw Failure(QStringLiteral("Not a print queue name: ") + path);
  SimTree* tree = FindTree(parsed->tree);
  if (!tree) throw Failure(QStringLiteral("The directory tree %1 cannot be found.").arg(parsed->tree));
  NdsPath canonical{tree->name, {}};
  auto* level = &tree->top;
  SimObject* object = nullptr;
  for (const QString& part : parsed->parts) {
    object = level ? FindChild(*level, part) : nullptr;
    if (!object) break;
    canonical.parts << object->name;
    level = &object->children;
  }
  // Covers a part that was not found, a path that stops at the tree, and an object that is a
  // container rather than a queue.
  if (!object || !object->queue)
    throw Failure(QStringLiteral("The print queue %1 does not exist.").arg(QueueText(path)));
  return {object->queue.get(), canonical};
}

// The reference points into the queue's vector, so it must not be used after a job is added,
// erased or moved.
network::Job& SimNetwork::FindJob(SimQueue& queue, const QString& queuePath, const QString& id) {
  for (network::Job& job : queue.jobs)
    if (job.id == id) return job;
  throw Failure(QStringLiteral("Job %1 is not in the print queue %2.").arg(id, queuePath));
}

// An unavailable directory wins over advertised names, and advertised names are given as they were
// set, whether or not such trees exist.
QStringList SimNetwork::TreeNames() {
  if (!directoryAvailable_) return {};
  if (advertised_) return *advertised_;
  QStringList names;
  for (const SimTree& tree : trees_) names << tree.name;
  return names;
}

QString SimNetwork::PreferredTree() { return directoryAvailable_ ? preferred_ : QString(); }

void SimNetwork::SetPreferredTree(const QString& tree) {
  if (directoryAvailable_) preferred_ = tree;
}

// Counts the call itself rather than through Enter, because a failure here shows as an empty list,
// not as an exception. A scripted List failure applies to any container, and its message is not
// used. An unknown tree or container looks the same as an empty one.
std::vector<network::DirEntry> SimNetwork::List(const QString& treeName, const QStringList& container) {
  ++calls_[Operation::List];
  std::vector<network::DirEntry> entries;
  SimTree* tree = directoryAvailable_ ? FindTree(treeName) : nullptr;
  if (!tree || failures_.count(Operation::List)) return entries;
  auto* level = &tree->top;
  for (const QString& part : container) {
    SimObject* object = FindChild(*level, part);
    if (!object) return entries;
    level = &object->children;
  }
  for (const auto& object : *level) entries.push_back({object->name, object->objectClass});
  return entries;
}

// Enter comes before Locate, so a scripted failure is thrown even for a queue that does not exist.
network::QueueState SimNetwork::Queue(const QString& path, network::Reading) {
  Enter(Operation::Queue, path);
  const Located found = Locate(path);
  const SimQueue& queue = *found.queue;
  return {network::FormatNdsPath(found.canonical),
          found.canonical.parts.last(),
          queue.description,
          queue.hostServer,
          queue.paused,
          queue.accepting,
          queue.stateReasons,
          {},
          {},
          queue.supplies,
          queue.endedJobs};
}

// Gives a copy of the vector, so removing or moving jobs later does not disturb a list already
// handed out.
network::JobsRead SimNetwork::Jobs(const QString& queue, network::Reading) {
  Enter(Operation::Jobs, queue);
  return std::make_shared<const std::vector<network::Job>>(Locate(queue).queue->jobs);
}

void SimNetwork::RemoveJob(const QString& queue, const QString& id) {
  Enter(Operation::RemoveJob, queue);
  SimQueue& q = *Locate(queue).queue;
  const network::Job& job = FindJob(q, queue, id);
  // The job's distance from the start of the vector is its index, which holds because FindJob
  // returned a reference into this same vector.
  q.jobs.erase(q.jobs.begin() + (&job - q.jobs.data()));
}

void SimNetwork::RemoveAllJobs(const QString& queue) {
  Enter(Operation::RemoveAllJobs, queue);
  Locate(queue).queue->jobs.clear();
}

// False means the job is already printing and was left alone. Flag and status are set together
// because LiveNetwork::Serve tests both before it starts a job.
bool SimNetwork::HoldJob(const QString& queue, const QString& id) {
  Enter(Operation::HoldJob, queue);
  SimQueue& q = *Locate(queue).queue;
  network::Job& job = FindJob(q, queue, id);
  if (job.details->status == network::status::kPrinting) return false;
  job.flags |= network::kUserHold;
  job.details.Edit().status = network::status::kUserHold;
  return true;
}

// Lifts the user's hold alone. A job with both holds goes to the operator hold status, one with
// just the user's hold to ready; without a user hold nothing changes and the result is false.
bool SimNetwork::ResumeJob(const QString& queue, const QString& id) {
  Enter(Operation::ResumeJob, queue);
  SimQueue& q = *Locate(queue).queue;
  network::Job& job = FindJob(q, queue, id);
  if (!(job.flags & network::kUserHold)) return false;
  job.flags &= ~network::kUserHold;
  job.details.Edit().status = job.flags & network::kOperatorHold ? network::status::kOperatorHold
                                                                 : network::status::kReady;
  return true;
}

// Throws at once if the queue wants a ticket, as there is nothing to ask for then. Otherwise the
// callback checks the answers and frees the job, returning false for wrong ones.
bool SimNetwork::AuthenticateJob(const QString& queue, const QString& id) {
  Enter(Operation::AuthenticateJob, queue);
  const Located found = Locate(queue);
  const QString job = network::JobNamed(id, FindJob(*found.queue, queue, id).description);
  const QString server = found.canonical.tree;
  if (network::WantsTicket(found.queue->authInfoRequired)) throw Failure(network::NoTicketText(server));
  const network::CredentialsRequest request{
      server, found.canonical.parts.last(), job,
      network::CredentialFields(found.queue->authInfoRequired, network::LoginName())};
  return network::GiveCredentials(
      request, network::AskCredentials, [&](const std::vector<network::CredentialField>& given) {
        // The question's loop may have changed the queue meanwhile.
        SimQueue& now = *Locate(queue).queue;
        // Searched by id instead of with FindJob, so that a job that has left meanwhile gets the
        // same message as one that is no longer held.
        const auto held = std::find_if(now.jobs.begin(), now.jobs.end(),
                                       [&](const network::Job& j) { return j.id == id; });
        if (held == now.jobs.end() || !network::HeldForAuthentication(*held))
          throw Failure(network::NoLongerHeldText(job));
        // The password must match exactly; other fields, such as a user name, just have to be
        // filled in.
        const bool right = std::all_of(given.begin(), given.end(), [&](const network::CredentialField& field) {
          return field.keyword == QLatin1String("password") ? field.value == now.password : !field.value.isEmpty();
        });
        if (!right) return false;
        network::JobDetails& details = held->details.Edit();
        details.stateReasons.clear();
        // LiveNetwork::Serve looks for this value; without it, the job would be held for
        // authentication again at its next turn.
        details.holdUntil = QStringLiteral("no-hold");
        held->flags &= ~network::kUserHold;
        details.status = held->flags & network::kOperatorHold ? network::status::kOperatorHold
                                                              : network::status::kReady;
        return true;
      });
}

// Puts the job at the index the target had before the move. In A, B, C, D, moving A to C gives B,
// C, A, D, while moving D to B gives A, D, B, C. Both jobs are looked up before anything changes,
// so an unknown id leaves the order as it was.
void SimNetwork::MoveJob(const QString& queue, const QString& id, const QString& target) {
  Enter(Operation::MoveJob, queue);
  SimQueue& q = *Locate(queue).queue;
  const auto from = &FindJob(q, queue, id) - q.jobs.data();
  const auto to = &FindJob(q, queue, target) - q.jobs.data();
  network::Job moving = q.jobs[from];
  q.jobs.erase(q.jobs.begin() + from);
  q.jobs.insert(q.jobs.begin() + to, std::move(moving));
}

// In a LiveNetwork a paused queue is not served, so a job in the middle of printing stands still
// too, though new jobs may still arrive.
void SimNetwork::PauseQueue(const QString& queue) {
  Enter(Operation::PauseQueue, queue);
  Locate(queue).queue->paused = true;
}

void SimNetwork::ResumeQueue(const QString& queue) {
  Enter(Operation::ResumeQueue, queue);
  Locate(queue).queue->paused = false;
}

void SimNetwork::SetAccepting(const QString& queue, bool accepting) {
  Enter(Operation::SetAccepting, queue);
  Locate(queue).queue->accepting = accepting;
}

// The list is kept newest first, so cutting it at kMostEndedJobs drops the oldest.
std::optional<network::EndedRead> SimNetwork::EndedJobs(const QString& queue) {
  Enter(Operation::EndedJobs, queue);
  const std::vector<network::EndedJob>& finished = Locate(queue).queue->finished;
  const auto shown = finished.begin() + std::min<std::size_t>(finished.size(), kMostEndedJobs);
  return std::make_shared<const std::vector<network::EndedJob>>(finished.begin(), shown);
}

void SimNetwork::Reprint(const QString& queue, const QString& id) {
  using network::ReprintRefusal;
  Enter(Operation::Reprint, queue);
  SimQueue& q = *Locate(queue).queue;
  const auto ended = std::find_if(q.finished.begin(), q.finished.end(),
                                  [&](const network::EndedJob& job) { return job.id == id; });
  if (ended == q.finished.end()) {
    // An id found in neither list is taken as purged from the history.
    const bool waiting = std::any_of(q.jobs.begin(), q.jobs.end(),
                                     [&](const network::Job& job) { return job.id == id; });
    throw Failure(network::ReprintRefusalText(waiting ? ReprintRefusal::NotEnded : ReprintRefusal::Purged, id, queue));
  }
  if (!ended->preserved) throw Failure(network::ReprintRefusalText(ReprintRefusal::FilesGone, id, queue));
  network::Job again;
  again.id = ended->id;
  again.owner = ended->owner.value_or(QString());
  again.description = ended->description.value_or(QString());
  again.size = ended->size;
  again.entryTime = QDateTime::currentDateTime();
  again.details.Edit().status = network::status::kReady;
  // Erased after its fields are copied, because the iterator is invalid from here on. The job
  // keeps its id and is now in the queue instead of the history.
  q.finished.erase(ended);
  q.jobs.push_back(std::move(again));
}

}  // namespace simnet
