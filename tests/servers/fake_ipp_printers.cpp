// The fake print server's printers and their jobs: what the printers say of themselves, the jobs
// they hold, and the jobs a test adds and removes as another user would.

#include "tests/servers/fake_ipp_server_parts.h"

#include <QString>
#include <QUrl>

#include <algorithm>

namespace testing_support {
namespace {

// The last segment of the path of the request's printer-uri, and whether the path is a CUPS queue's.
std::pair<std::string, bool> PrinterPathOf(ipp_t* request) {
  // The path "/printers/Q2" gives "Q2" and true; "/ipp/print" gives "print" and false. A request
  // without the attribute gives an empty name and false.
  ipp_attribute_t* uri = ippFindAttribute(request, "printer-uri", IPP_TAG_URI);
  if (!uri) return {{}, false};
  const QString path = QUrl(QString::fromUtf8(ippGetString(uri, 0, nullptr))).path();
  return {path.section(QLatin1Char('/'), -1).toStdString(), path.startsWith(QLatin1String("/printers/"))};
}

// The path has to be exactly "/": a URI without a path, or a request without a printer-uri, is not
// at the root.
bool AtRoot(ipp_t* request) {
  ipp_attribute_t* uri = ippFindAttribute(request, "printer-uri", IPP_TAG_URI);
  return uri && QUrl(QString::fromUtf8(ippGetString(uri, 0, nullptr))).path() == QLatin1String("/");
}

// A held job of the usual kind, held as CUPS holds one until it is given credentials.
void HeldForAuthentication(ipp_t* answer, int id) {
  // AddJob leaves the job's group open, so the attribute added next belongs to the same job.
  AddJob(answer, id);
  ippAddString(answer, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, "auth-info-required");
}

}  // namespace

void AddJob(ipp_t* answer, int id, const char* name, const char* owner, int state) {
  // Goes before the first job too, closing off the group that precedes it; without it successive
  // jobs would merge into one.
  ippAddSeparator(answer);
  ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", id);
  ippAddString(answer, IPP_TAG_JOB, IPP_TAG_NAME, "job-name", nullptr, name);
  ippAddString(answer, IPP_TAG_JOB, IPP_TAG_NAME, "job-originating-user-name", nullptr, owner);
  ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", state);
  // The same whatever `state` is given, so a job in another state still names this reason.
  ippAddString(answer, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-state-reasons", nullptr, "job-hold-until-specified");
  ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-k-octets", 1);
  ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "time-at-creation", 1700000000);
  ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-priority", 50);
}

// Builds the answer without a request at hand, so no request-id is set and the same bytes can be
// kept for many requests.
std::shared_ptr<const std::string> JobsAnswer(const std::function<void(ipp_t*)>& jobs, ipp_status_t status) {
  ipp_t* answer = ippNew();
  ippSetVersion(answer, 2, 0);
  ippSetStatusCode(answer, status);
  ippAddString(answer, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
  ippAddString(answer, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr, "en");
  // Without a function the answer is just the status and the two operation attributes, which is
  // how RootJobs reports an error.
  if (jobs) jobs(answer);
  // The message has to be written out before it is deleted; the bytes are a copy of their own.
  auto bytes = std::make_shared<const std::string>(Bytes(answer));
  ippDelete(answer);
  return bytes;
}

// Letter case does not matter, so "p1" finds "P1". Gives a pointer into `printers`, or null when
// no name matches.
fake_ipp::Printer* fake_ipp::Site::Find(const std::string& name) {
  for (Printer& printer : printers)
    if (QString::fromStdString(printer.name).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
      return &printer;
  return nullptr;
}

fake_ipp::Printer* fake_ipp::Site::PrinterOf(ipp_t* request) {
  const auto [name, queue] = PrinterPathOf(request);
  // A path that is not a queue's means the first printer, so there must be at least one; a queue
  // path with an unknown name gives null.
  return queue ? Find(name) : &printers.front();
}

std::string FakeIppServer::QueueName(int queue) const {
  std::lock_guard lock(mutex_);
  // Read from the first server; the constructor gives the queues of the other servers the same
  // names.
  return sites_.front()->printers.at(static_cast<std::size_t>(queue)).name;
}

int FakeIppServer::AddJob(int queue, int server) {
  std::lock_guard lock(mutex_);
  Site& site = *sites_.at(static_cast<std::size_t>(server));
  Printer& printer = site.printers.at(static_cast<std::size_t>(queue));
  // Numbers run per server, across its queues, so two queues of one server never share a job-id.
  const int id = site.nextJob++;
  printer.jobs.push_back(id);
  // Drops the kept answer, or HeldJobs would go on sending the list without this job. An answer
  // already handed out stays valid through its shared pointer.
  printer.answer.reset();
  Notify(site, printer, "job-created", id, IPP_JSTATE_HELD);
  return id;
}

// The job leaves the list altogether and `endState` appears only in the event. An id the queue
// does not hold changes no list, but the event is still queued.
void FakeIppServer::RemoveJob(int id, int queue, int server, int endState) {
  std::lock_guard lock(mutex_);
  Site& site = *sites_.at(static_cast<std::size_t>(server));
  Printer& printer = site.printers.at(static_cast<std::size_t>(queue));
  printer.jobs.erase(std::remove(printer.jobs.begin(), printer.jobs.end(), id), printer.jobs.end());
  printer.answer.reset();
  Notify(site, printer, "job-completed", id, endState);
}

// The shared pointer keeps the bytes alive after the lock is released, even if a job is added
// meanwhile. Null means that the request names an unknown queue.
std::shared_ptr<const std::string> FakeIppServer::HeldJobs(std::size_t site, ipp_t* request) {
  std::lock_guard lock(mutex_);
  // Has to come before PrinterOf, which would take the root for the first printer.
  if (behaviour_.rootAsCups && AtRoot(request)) return RootJobs(*sites_[site]);
  Printer* printer = sites_[site]->PrinterOf(request);
  if (!printer) return nullptr;
  // Built at the first request after a change and reused until AddJob or RemoveJob drops it.
  if (!printer->answer)
    printer->answer = JobsAnswer([&](ipp_t* answer) {
      for (int job : printer->jobs)
        if (!behaviour_.authInfoRequired.empty()) HeldForAuthentication(answer, job);
        else testing_support::AddJob(answer, job);
    });
  return printer->answer;
}

// The answer of a CUPS server to Get-Jobs of its root: every printer's jobs, each naming it.
std::shared_ptr<const std::string> FakeIppServer::RootJobs(Site& site) {
  // Called with mutex_ held. The nth request at this server's root takes the nth status: with a
  // busy and then an OK, the first fails and the second lists the jobs. Once the list is used up,
  // the requests succeed.
  const std::size_t answer = site.rootAnswers++;
  const auto& statuses = behaviour_.rootStatuses;
  if (answer < statuses.size() && statuses[answer] != IPP_STATUS_OK) return JobsAnswer({}, statuses[answer]);
  return JobsAnswer([&](ipp_t* jobs) {
    for (const Printer& printer : site.printers)
      for (int job : printer.jobs) {
        // The namespace is spelled out because the member AddJob, which adds a job to a queue,
        // hides the function inside this class.
        testing_support::AddJob(jobs, job);
        // Jobs of several printers share this answer, so each has to say which one it belongs to.
        ippAddString(jobs, IPP_TAG_JOB, IPP_TAG_URI, "job-printer-uri", nullptr, site.PrinterUri(printer).c_str());
      }
  });
}

// The printers' attributes and their jobs' (the jobs held for authentication when the printers
// want it); any other request is a command, and succeeds.
void FakeIppServer::AnswerPrinters(std::size_t site, ipp_t* request, ipp_t* answer) {
  const auto addPrinter = [&](const Printer& printer) {
    ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, printer.name.c_str());
    ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, behaviour_.printerInfo.c_str());
    ippAddInteger(answer, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    ippAddBoolean(answer, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    // Only pointers are gathered here; the text stays in behaviour_. With no keywords the
    // attribute is left out rather than sent empty.
    std::vector<const char*> wanted;
    for (const std::string& keyword : behaviour_.authInfoRequired) wanted.push_back(keyword.c_str());
    if (!wanted.empty())
      ippAddStrings(answer, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "auth-info-required", static_cast<int>(wanted.size()),
                    nullptr, wanted.data());
  };
  switch (ippGetOperation(request)) {
    case IPP_OP_CUPS_GET_PRINTERS: {
      std::lock_guard lock(mutex_);
      for (const Printer& printer : sites_[site]->printers) {
        // Separates each printer from the one before; the first follows the operation group
        // directly and needs none.
        if (&printer != &sites_[site]->printers.front()) ippAddSeparator(answer);
        addPrinter(printer);
      }
      return;
    }
    case IPP_OP_GET_PRINTER_ATTRIBUTES: {
      std::lock_guard lock(mutex_);
      // Null comes only from a queue path with an unknown name; other paths are answered for the
      // first printer.
      if (Printer* printer = sites_[site]->PrinterOf(request)) addPrinter(*printer);
      else ippSetStatusCode(answer, IPP_STATUS_ERROR_NOT_FOUND);
      return;
    }
    // The job asked for is not looked up: whatever id the request names is described as held for
    // authentication. When no credentials are wanted, the answer succeeds without job attributes.
    case IPP_OP_GET_JOB_ATTRIBUTES:
      if (!behaviour_.authInfoRequired.empty()) HeldForAuthentication(answer, IntegerIn(request, "job-id", 0));
      return;
    default: return;
  }
}

}  // namespace testing_support
