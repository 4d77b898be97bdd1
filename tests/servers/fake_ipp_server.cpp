#include "tests/servers/fake_ipp_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <QUrl>

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kOversized = 80 * 1024 * 1024;
// What a trickled answer announces beyond its own length.
constexpr std::size_t kTrickleExtra = 1024 * 1024;
// As many events as CUPS keeps of a subscription by default: older ones are dropped.
constexpr std::size_t kKeptEvents = 100;
constexpr int kFloodEvents = 1000;
constexpr int kManyNames = 200000;
constexpr int kClaimedSubscriptions = 5000;
// The interval a sound server asks its event fetches to keep.
constexpr int kGetInterval = 2;
// An endless answer sends a chunk of this many empty bytes so often.
constexpr std::size_t kEndlessChunk = 512;
constexpr auto kEndlessEvery = std::chrono::milliseconds(20);
// A lease asked for that is longer, or none, is cut to this.
constexpr int kLongestLease = 86400;

// A 64-bit count as the 32-bit integer IPP sends: 2147483648 wraps round to -2147483648.
int Wrapped(std::int64_t number) { return static_cast<int>(static_cast<std::uint32_t>(number)); }

int IntegerIn(ipp_t* message, const char* name, int otherwise) {
  ipp_attribute_t* attribute = ippFindAttribute(message, name, IPP_TAG_INTEGER);
  return attribute ? ippGetInteger(attribute, 0) : otherwise;
}

// The last segment of the path of the request's printer-uri, and whether the path is a CUPS queue's.
std::pair<std::string, bool> PrinterPathOf(ipp_t* request) {
  ipp_attribute_t* uri = ippFindAttribute(request, "printer-uri", IPP_TAG_URI);
  if (!uri) return {{}, false};
  const QString path = QUrl(QString::fromUtf8(ippGetString(uri, 0, nullptr))).path();
  return {path.section(QLatin1Char('/'), -1).toStdString(), path.startsWith(QLatin1String("/printers/"))};
}

// Writes a message as IPP bytes.
std::string Bytes(ipp_t* message) {
  std::string bytes;
  ippSetState(message, IPP_STATE_IDLE);
  ippWriteIO(
      &bytes,
      [](void* to, ipp_uchar_t* buffer, size_t length) -> ssize_t {
        static_cast<std::string*>(to)->append(reinterpret_cast<const char*>(buffer), length);
        return static_cast<ssize_t>(length);
      },
      1, nullptr, message);
  return bytes;
}

struct MemorySource {
  const std::string& bytes;
  std::size_t at = 0;
};

// The request in `body`; none when it is not IPP.
ipp_t* ReadRequest(const std::string& body) {
  MemorySource source{body};
  ipp_t* request = ippNew();
  const auto read = [](void* from, ipp_uchar_t* buffer, size_t length) -> ssize_t {
    auto& memory = *static_cast<MemorySource*>(from);
    const std::size_t count = std::min(length, memory.bytes.size() - memory.at);
    std::memcpy(buffer, memory.bytes.data() + memory.at, count);
    memory.at += count;
    return static_cast<ssize_t>(count);
  };
  ipp_state_t state = IPP_STATE_IDLE;
  while ((state = ippReadIO(&source, read, 1, nullptr, request)) != IPP_STATE_DATA)
    if (state == IPP_STATE_ERROR) {
      ippDelete(request);
      return nullptr;
    }
  return request;
}

std::string Head(const char* status, std::size_t length, const char* more = "") {
  return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: application/ipp\r\nContent-Length: " +
         std::to_string(length) + "\r\n" + more + "\r\n";
}

// The value of a header field in a request head, empty when it has none.
std::string Field(const std::string& head, const std::string& name) {
  std::string lower = head;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::size_t at = lower.find("\r\n" + name + ":");
  if (at == std::string::npos) return {};
  const std::size_t begin = head.find_first_not_of(' ', at + name.size() + 3);
  return head.substr(begin, head.find("\r\n", begin) - begin);
}

// Bytes as one chunk of a chunked answer.
std::string Chunk(const std::string& bytes) {
  std::array<char, 16> size{};
  std::snprintf(size.data(), size.size(), "%zx\r\n", bytes.size());
  return size.data() + bytes + "\r\n";
}

// Gives an answer made once the number of the request it answers.
void Renumber(std::string& answer, int id) {
  for (std::size_t byte = 0; byte < 4; ++byte) answer[4 + byte] = static_cast<char>((id >> (24 - 8 * byte)) & 0xff);
}

// An answer to Get-Jobs with the jobs that `jobs` adds, as bytes but for its request's number.
std::shared_ptr<const std::string> JobsAnswer(const std::function<void(ipp_t*)>& jobs) {
  ipp_t* answer = ippNew();
  ippSetVersion(answer, 2, 0);
  ippSetStatusCode(answer, IPP_STATUS_OK);
  ippAddString(answer, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
  ippAddString(answer, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr, "en");
  if (jobs) jobs(answer);
  auto bytes = std::make_shared<const std::string>(Bytes(answer));
  ippDelete(answer);
  return bytes;
}

// An answer to Get-Jobs of one job, "INJECTED" (999), numbered `id`, to be sent past another answer
// in the same send, so that the client reads both at once.
std::string Injected(int id) {
  static const std::shared_ptr<const std::string> kInjected =
      JobsAnswer([](ipp_t* answer) { testing_support::AddJob(answer, 999, "INJECTED"); });
  std::string injected = *kInjected;
  Renumber(injected, id);
  return Head("200 OK", injected.size()) + injected;
}

// An answer of attributes of different names, written byte by byte: libcups would take seconds
// to build it.
std::shared_ptr<const std::string> ManyNamesAnswer() {
  static const auto answer = std::make_shared<const std::string>([] {
    std::string bytes("\x02\x00\x00\x00\x00\x00\x00\x00\x01", 9);  // version, status, number, operation group
    bytes += '\x04';                                                    // the printer group
    for (int n = 0; n < kManyNames; ++n) {
      const std::string name = "x-" + std::to_string(n);
      bytes += '\x21';  // integer
      bytes += {static_cast<char>(name.size() >> 8), static_cast<char>(name.size() & 0xff)};
      bytes += name;
      bytes += std::string("\x00\x04\x00\x00\x00\x01", 6);
    }
    return bytes + '\x03';
  }());
  return answer;
}

}  // namespace

void AddJob(ipp_t* answer, int id, const char* name, const char* owner, int state) {
  ippAddSeparator(answer);
  ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", id);
  ippAddString(answer, IPP_TAG_JOB, IPP_TAG_NAME, "job-name", nullptr, name);
  ippAddString(answer, IPP_TAG_JOB, IPP_TAG_NAME, "job-originating-user-name", nullptr, owner);
  ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", state);
  ippAddString(answer, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-state-reasons", nullptr, "job-hold-until-specified");
  ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-k-octets", 1);
  ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "time-at-creation", 1700000000);
  ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-priority", 50);
}

namespace {

// A held job of the usual kind, held as CUPS holds one until it is given credentials.
void HeldForAuthentication(ipp_t* answer, int id) {
  AddJob(answer, id);
  ippAddString(answer, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, "auth-info-required");
}

}  // namespace

// What is still to be sent is a row of byte strings, and then filler bytes.
struct FakeIppServer::Client {
  struct Piece {
    std::shared_ptr<const std::string> bytes;
    std::size_t at = 0;
  };
  int fd = -1;
  std::size_t site = 0;  // the server whose port it came to
  std::string in;
  bool continued = false;  // the current request was told to go on
  std::deque<Piece> out;
  std::size_t filler = 0;
  Clock::duration pace{};  // between bytes, when the answers are paced
  Clock::time_point next;
  bool closeWhenSent = false;
  bool closed = false;
  std::string endless;  // what follows the answer now and then, for ever (none when empty)

  void Queue(std::string bytes) { out.push_back({std::make_shared<const std::string>(std::move(bytes)), 0}); }
  bool Sending() const { return !out.empty() || filler > 0; }
  bool Paced() const { return pace != Clock::duration{}; }
  void Pace(Clock::duration between) {
    pace = between;
    next = Clock::now();
  }
  // Ends the connection with a reset, not an orderly close.
  void Reset() {
    const linger now{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    closed = true;
  }
};

struct FakeIppServer::Printer {
  std::string name;
  std::vector<int> jobs;
  std::shared_ptr<const std::string> answer;  // to Get-Jobs, made of `jobs` until they change
};

struct FakeIppServer::Subscription {
  struct Event {
    std::int64_t number;
    const char* name;
    std::string printerUri;
    int job;  // 0 for a printer's event
    int jobState;
  };
  Clock::time_point expires;
  std::string userData;   // notify-user-data, as the subscriber gave it
  std::int64_t next = 1;  // the number of the next event made
  std::deque<Event> events;
};

struct FakeIppServer::Site {
  int port = 0;
  std::vector<Printer> printers;
  std::map<int, Subscription> subscriptions;
  int nextSubscription = 1;
  int nextJob = 1;
  std::vector<Clock::time_point> times;

  std::string PrinterUri(const Printer& printer) const {
    return "ipp://fake-host:" + std::to_string(port) + "/printers/" + printer.name;
  }
  Printer* Find(const std::string& name) {
    for (Printer& printer : printers)
      if (QString::fromStdString(printer.name).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) return &printer;
    return nullptr;
  }
};

FakeIppServer::FakeIppServer(Behaviour behaviour, From from, const char* host)
    : FakeIppServer(Shape{}, std::move(behaviour), host) {
  misbehaving_ = from == From::Start;
}

FakeIppServer::FakeIppServer(Shape shape, Behaviour behaviour, const char* host)
    : LoopbackServer(host, shape.servers),
      behaviour_(std::move(behaviour)),
      misbehaving_(true),
      jobs_(behaviour_.jobs ? JobsAnswer(behaviour_.jobs) : nullptr) {
  for (int s = 0; s < shape.servers; ++s) {
    auto site = std::make_unique<Site>();
    site->port = Ports()[static_cast<std::size_t>(s)];
    for (int q = 0; q < shape.queues; ++q) {
      Printer printer{shape.queues == 1 ? "P1" : "Q" + std::to_string(q + 1), {}, nullptr};
      for (int j = 0; j < shape.jobs; ++j) printer.jobs.push_back(site->nextJob++);
      site->printers.push_back(std::move(printer));
    }
    sites_.push_back(std::move(site));
  }
  Start();
}

FakeIppServer::~FakeIppServer() { Stop(); }

std::string FakeIppServer::QueueName(int queue) const {
  std::lock_guard lock(mutex_);
  return sites_.front()->printers.at(static_cast<std::size_t>(queue)).name;
}

std::vector<std::string> FakeIppServer::Heads() const {
  std::lock_guard lock(mutex_);
  return heads_;
}

std::vector<std::string> FakeIppServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<Clock::time_point> FakeIppServer::RequestTimes(int server) const {
  std::lock_guard lock(mutex_);
  return sites_.at(static_cast<std::size_t>(server))->times;
}

int FakeIppServer::LiveSubscriptions(int server) const {
  std::lock_guard lock(mutex_);
  const auto& subscriptions = sites_.at(static_cast<std::size_t>(server))->subscriptions;
  const Clock::time_point now = Clock::now();
  return static_cast<int>(std::count_if(subscriptions.begin(), subscriptions.end(),
                                        [&](const auto& subscription) { return subscription.second.expires > now; }));
}

int FakeIppServer::SubscriptionsMade(int server) const {
  std::lock_guard lock(mutex_);
  return sites_.at(static_cast<std::size_t>(server))->nextSubscription - 1;
}

int FakeIppServer::AddJob(int queue, int server) {
  std::lock_guard lock(mutex_);
  Site& site = *sites_.at(static_cast<std::size_t>(server));
  Printer& printer = site.printers.at(static_cast<std::size_t>(queue));
  const int id = site.nextJob++;
  printer.jobs.push_back(id);
  printer.answer.reset();
  Notify(site, printer, "job-created", id, IPP_JSTATE_HELD);
  return id;
}

void FakeIppServer::RemoveJob(int id, int queue, int server, int endState) {
  std::lock_guard lock(mutex_);
  Site& site = *sites_.at(static_cast<std::size_t>(server));
  Printer& printer = site.printers.at(static_cast<std::size_t>(queue));
  printer.jobs.erase(std::remove(printer.jobs.begin(), printer.jobs.end(), id), printer.jobs.end());
  printer.answer.reset();
  Notify(site, printer, "job-completed", id, endState);
}

void FakeIppServer::Notify(Site& site, const Printer& printer, const char* event, int job, int jobState) {
  if (misbehaving_ && behaviour_.events == Events::Stop) return;
  for (auto& [id, subscription] : site.subscriptions) {
    subscription.events.push_back({subscription.next++, event, site.PrinterUri(printer), job, jobState});
    if (subscription.events.size() > kKeptEvents) subscription.events.pop_front();
  }
}

void FakeIppServer::Serve() {
  const std::vector<int>& listeners = Listeners();
  std::vector<std::unique_ptr<Client>> clients;
  while (!Stopping()) {
    std::vector<pollfd> waiting;
    for (int listener : listeners) waiting.push_back({listener, POLLIN, 0});
    for (const auto& client : clients)
      waiting.push_back({client->fd, static_cast<short>(POLLIN | (client->Sending() && !client->Paced() ? POLLOUT : 0)), 0});
    // Paced answers send their next byte on time; else the server looks whether to stop now and then.
    Clock::duration wait = std::chrono::milliseconds(50);
    for (const auto& client : clients)
      if ((client->Paced() && client->Sending()) || (!client->endless.empty() && !client->Sending()))
        wait = std::min(wait, std::max(client->next - Clock::now(), Clock::duration{}));
    poll(waiting.data(), waiting.size(), static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
    for (std::size_t i = 0; i < clients.size(); ++i) {
      Client& client = *clients[i];
      const short events = waiting[listeners.size() + i].revents;
      if (events & (POLLIN | POLLHUP | POLLERR)) Take(client);
      if (!client.closed) Send(client);
    }
    clients.erase(std::remove_if(clients.begin(), clients.end(),
                                 [](const auto& client) {
                                   if (client->closed) close(client->fd);
                                   return client->closed;
                                 }),
                  clients.end());
    for (std::size_t s = 0; s < listeners.size(); ++s) {
      if (!(waiting[s].revents & POLLIN)) continue;
      auto client = std::make_unique<Client>();
      client->fd = accept(listeners[s], nullptr, nullptr);
      if (client->fd < 0) continue;
      client->site = s;
      fcntl(client->fd, F_SETFL, fcntl(client->fd, F_GETFL) | O_NONBLOCK);
      // An answer goes in pieces (its head, its number, its body): without this each waits for the
      // client's delayed acknowledgement of the one before, some 40 ms.
      const int now = 1;
      setsockopt(client->fd, IPPROTO_TCP, TCP_NODELAY, &now, sizeof now);
      if (misbehaving_ && behaviour_.wire == Wire::ResetAfterAccept) {
        client->Reset();
        close(client->fd);
        continue;
      }
      clients.push_back(std::move(client));
    }
  }
  for (const auto& client : clients) close(client->fd);
}

// Reads what the client sent, and answers each whole request.
void FakeIppServer::Take(Client& client) {
  std::array<char, 65536> buffer{};
  const ssize_t got = read(client.fd, buffer.data(), buffer.size());
  if (got == 0 || (got < 0 && errno != EAGAIN)) {
    client.closed = true;
    return;
  }
  if (got > 0) client.in.append(buffer.data(), static_cast<std::size_t>(got));
  // A connection kept from before the server began to misbehave is reset at its next request.
  if (got > 0 && misbehaving_ && behaviour_.wire == Wire::ResetAfterAccept) {
    client.Reset();
    client.closed = true;
    return;
  }
  while (!client.closed) {
    const std::size_t end = client.in.find("\r\n\r\n");
    if (end == std::string::npos) return;
    const std::string head = client.in.substr(0, end + 2);
    const std::string length = Field(head, "content-length");
    const std::size_t size = length.empty() ? 0 : std::stoul(length);
    if (!client.continued && !Field(head, "expect").empty()) {
      client.Queue("HTTP/1.1 100 Continue\r\n\r\n");
      client.continued = true;
    }
    if (client.in.size() < end + 4 + size) return;
    const std::string body = client.in.substr(end + 4, size);
    client.in.erase(0, end + 4 + size);
    client.continued = false;
    {
      std::lock_guard lock(mutex_);
      heads_.push_back(head);
    }
    Answer(client, head, body);
  }
}

void FakeIppServer::Answer(Client& client, const std::string& head, const std::string& body) {
  // A request to make the connection encrypted is answered as by a server that cannot.
  if (head.rfind("OPTIONS ", 0) == 0) {
    client.Queue("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  const bool misbehaving = misbehaving_;
  const Wire wire = misbehaving ? behaviour_.wire : Wire::Whole;
  if (wire == Wire::AlwaysUnauthorized) {
    client.Queue("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"fake\"\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  if (behaviour_.refusesRoot && head.rfind("POST / ", 0) == 0) {
    client.Queue("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  ipp_t* request = ReadRequest(body);
  if (!request) {
    client.Queue("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  const ipp_op_t operation = ippGetOperation(request);
  const int id = ippGetRequestId(request);
  std::string said = ippOpString(operation);
  for (const char* name : {"job-id", "job-priority"})
    if (ipp_attribute_t* attribute = ippFindAttribute(request, name, IPP_TAG_INTEGER))
      said += std::string(" ") + name + "=" + std::to_string(ippGetInteger(attribute, 0));
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(said);
    sites_[client.site]->times.push_back(Clock::now());
  }
  if (wire == Wire::EndlessContinue) {
    ippDelete(request);
    client.endless = "HTTP/1.1 100 Continue\r\n\r\n";
    client.next = Clock::now();
    return;
  }
  if (wire == Wire::OtherVersion) {
    ipp_t* answer = ippNewResponse(request);
    ippDelete(request);
    ippSetStatusCode(answer, IPP_STATUS_ERROR_VERSION_NOT_SUPPORTED);
    const std::string bytes = Bytes(answer);
    ippDelete(answer);
    client.Queue(Head("200 OK", bytes.size()) + bytes);
    return;
  }
  if (behaviour_.refusesEventsOverHttp && operation == IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS) {
    ippDelete(request);
    client.Queue("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  if (behaviour_.authInfoRequired == std::vector<std::string>{"negotiate"} && operation == IPP_OP_CUPS_AUTHENTICATE_JOB) {
    ippDelete(request);
    client.Queue("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Negotiate\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  if (operation == IPP_OP_GET_JOBS) {
    AnswerJobs(client, request, id, misbehaving);
    ippDelete(request);
    return;
  }
  ipp_t* answer = ippNewResponse(request);
  bool answered = true;
  switch (operation) {
    case IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS:
    case IPP_OP_CREATE_JOB_SUBSCRIPTIONS:
    case IPP_OP_GET_NOTIFICATIONS:
    case IPP_OP_RENEW_SUBSCRIPTION:
    case IPP_OP_GET_SUBSCRIPTIONS:
    case IPP_OP_CANCEL_SUBSCRIPTION:
      answered = AnswerEvents(client, request, answer);
      break;
    case IPP_OP_GET_PRINTER_ATTRIBUTES:
    case IPP_OP_CUPS_GET_PRINTERS: {
      std::lock_guard lock(mutex_);
      AnswerPrinter(request, answer, *sites_[client.site]);
      break;
    }
    case IPP_OP_GET_JOB_ATTRIBUTES:
      if (!behaviour_.authInfoRequired.empty()) HeldForAuthentication(answer, IntegerIn(request, "job-id", 0));
      break;
    default:
      break;  // commands succeed
  }
  ippDelete(request);
  if (!answered) {
    ippDelete(answer);
    client.Reset();
    return;
  }
  const std::string bytes = Bytes(answer);
  ippDelete(answer);
  if (misbehaving && behaviour_.events == Events::SilentToCancel && operation == IPP_OP_CANCEL_SUBSCRIPTION) return;
  if (wire == Wire::Endless) {
    SendEndless(client, bytes);
    return;
  }
  if (wire != Wire::Trickle) {
    client.Queue(Head("200 OK", bytes.size()) + bytes + (wire == Wire::BytesPastAnswer ? Injected(id + 1) : ""));
    return;
  }
  client.Queue(Head("200 OK", bytes.size() + kTrickleExtra) + bytes);
  client.filler = kTrickleExtra;
  client.Pace(std::chrono::milliseconds(100));
}

// The answer as one chunk, and after it more chunks, without end.
void FakeIppServer::SendEndless(Client& client, const std::string& bytes) {
  client.Queue("HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunk(bytes));
  static const std::string kEmptyChunk = Chunk(std::string(kEndlessChunk, '\0'));
  client.endless = kEmptyChunk;
  client.next = Clock::now();
}

void FakeIppServer::AnswerPrinter(ipp_t* request, ipp_t* answer, Site& site) {
  const auto addPrinter = [&](const Printer& printer) {
    ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, printer.name.c_str());
    ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, behaviour_.printerInfo.c_str());
    ippAddInteger(answer, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    ippAddBoolean(answer, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    std::vector<const char*> wanted;
    for (const std::string& keyword : behaviour_.authInfoRequired) wanted.push_back(keyword.c_str());
    if (!wanted.empty())
      ippAddStrings(answer, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "auth-info-required", static_cast<int>(wanted.size()),
                    nullptr, wanted.data());
  };
  if (ippGetOperation(request) == IPP_OP_CUPS_GET_PRINTERS) {
    for (const Printer& printer : site.printers) {
      if (&printer != &site.printers.front()) ippAddSeparator(answer);
      addPrinter(printer);
    }
    return;
  }
  // A CUPS queue by its name; any other resource is the first printer's own service.
  const auto [name, queue] = PrinterPathOf(request);
  if (Printer* printer = queue ? site.Find(name) : &site.printers.front()) addPrinter(*printer);
  else ippSetStatusCode(answer, IPP_STATUS_ERROR_NOT_FOUND);
}

void FakeIppServer::AnswerJobs(Client& client, ipp_t* request, int id, bool misbehaving) {
  const Wire wire = misbehaving ? behaviour_.wire : Wire::Whole;
  std::shared_ptr<const std::string> jobs = misbehaving ? jobs_ : nullptr;
  if (!jobs) {
    std::lock_guard lock(mutex_);
    Site& site = *sites_[client.site];
    const auto [name, queue] = PrinterPathOf(request);
    Printer* printer = queue ? site.Find(name) : &site.printers.front();
    if (!printer) {
      ipp_t* answer = ippNewResponse(request);
      ippSetStatusCode(answer, IPP_STATUS_ERROR_NOT_FOUND);
      const std::string bytes = Bytes(answer);
      ippDelete(answer);
      client.Queue(Head("200 OK", bytes.size()) + bytes);
      return;
    }
    if (!printer->answer)
      printer->answer = JobsAnswer([&](ipp_t* answer) {
        for (int job : printer->jobs)
          if (!behaviour_.authInfoRequired.empty()) HeldForAuthentication(answer, job);
          else testing_support::AddJob(answer, job);
      });
    jobs = printer->answer;
  }
  if (wire == Wire::Endless) {
    std::string bytes = *jobs;
    Renumber(bytes, id);
    SendEndless(client, bytes);
    return;
  }
  if (wire == Wire::BytesPastAnswer) {
    std::string bytes = *jobs;
    Renumber(bytes, id);
    client.Queue(Head("200 OK", bytes.size()) + bytes + Injected(id + 1));
    return;
  }
  if (wire == Wire::ManyNames) jobs = ManyNamesAnswer();
  const std::size_t size = wire == Wire::Oversized ? kOversized : jobs->size();
  client.Queue(Head("200 OK", size + (wire == Wire::Trickle ? kTrickleExtra : 0)));
  if (wire == Wire::Oversized) {
    client.filler = kOversized;
    return;
  }
  // The answer made once, with this request's number.
  std::string start = jobs->substr(0, 8);
  Renumber(start, id);
  client.Queue(std::move(start));
  const bool truncated = wire == Wire::Truncated;
  client.out.push_back({truncated ? std::make_shared<const std::string>(jobs->substr(0, jobs->size() / 2)) : jobs, 8});
  client.closeWhenSent = truncated;
  if (wire == Wire::OneBytePerSecond) client.Pace(std::chrono::seconds(1));
  if (wire == Wire::Trickle) {
    client.filler = kTrickleExtra;
    client.Pace(std::chrono::milliseconds(100));
  }
}

bool FakeIppServer::AnswerEvents(Client& client, ipp_t* request, ipp_t* answer) {
  const ipp_op_t operation = ippGetOperation(request);
  const Events fault = misbehaving_ ? behaviour_.events : Events::Sound;
  if (!behaviour_.subscriptions) {
    ippSetStatusCode(answer, IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED);
    return true;
  }
  std::lock_guard lock(mutex_);
  Site& site = *sites_[client.site];
  const Clock::time_point now = Clock::now();
  const int id = IntegerIn(request, operation == IPP_OP_GET_NOTIFICATIONS ? "notify-subscription-ids" : "notify-subscription-id", 0);
  const auto found = site.subscriptions.find(id);
  const bool live = found != site.subscriptions.end() && found->second.expires > now;
  const auto lease = [&] {
    const int asked = IntegerIn(request, "notify-lease-duration", 0);
    return asked <= 0 || asked > kLongestLease ? kLongestLease : asked;
  };
  switch (operation) {
    case IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS:
    case IPP_OP_CREATE_JOB_SUBSCRIPTIONS: {
      if (fault == Events::BusySubscribing) {
        ippSetStatusCode(answer, IPP_STATUS_ERROR_BUSY);
        return true;
      }
      const int made = site.nextSubscription++;
      Subscription& subscription = site.subscriptions[made];
      subscription.expires = now + std::chrono::seconds(lease());
      if (ipp_attribute_t* data = ippFindAttribute(request, "notify-user-data", IPP_TAG_STRING)) {
        int length = 0;
        const auto* bytes = static_cast<const char*>(ippGetOctetString(data, 0, &length));
        subscription.userData.assign(bytes, static_cast<std::size_t>(length));
      }
      if (fault == Events::LargestNumber) subscription.next = std::numeric_limits<int>::max();
      ippAddInteger(answer, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-subscription-id", made);
      ippAddInteger(answer, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", lease());
      return fault != Events::ClaimsMany || made != 1;
    }
    case IPP_OP_RENEW_SUBSCRIPTION:
      if (!live) {
        ippSetStatusCode(answer, IPP_STATUS_ERROR_NOT_FOUND);
        return true;
      }
      found->second.expires = now + std::chrono::seconds(lease());
      ippAddInteger(answer, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", lease());
      return true;
    case IPP_OP_CANCEL_SUBSCRIPTION:
      if (!live) ippSetStatusCode(answer, IPP_STATUS_ERROR_NOT_FOUND);
      if (found != site.subscriptions.end()) site.subscriptions.erase(found);
      return true;
    case IPP_OP_GET_SUBSCRIPTIONS:
      for (const auto& [made, subscription] : site.subscriptions) {
        if (subscription.expires <= now) continue;
        ippAddSeparator(answer);
        ippAddInteger(answer, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-subscription-id", made);
        if (!subscription.userData.empty())
          ippAddOctetString(answer, IPP_TAG_SUBSCRIPTION, "notify-user-data", subscription.userData.data(),
                            static_cast<int>(subscription.userData.size()));
      }
      if (fault == Events::ClaimsMany && site.subscriptions.count(1))
        for (int claimed = 1; claimed <= kClaimedSubscriptions; ++claimed) {
          const std::string& data = site.subscriptions[1].userData;
          ippAddSeparator(answer);
          ippAddInteger(answer, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-subscription-id", 1000 + claimed);
          ippAddOctetString(answer, IPP_TAG_SUBSCRIPTION, "notify-user-data", data.data(), static_cast<int>(data.size()));
        }
      return true;
    default:
      break;
  }
  // Get-Notifications
  if (fault == Events::ResetFetch) return false;
  if (fault == Events::BusyFetching) {
    ippSetStatusCode(answer, IPP_STATUS_ERROR_BUSY);
    return true;
  }
  if (!live) {
    ippSetStatusCode(answer, IPP_STATUS_ERROR_NOT_FOUND);
    return true;
  }
  Subscription& subscription = found->second;
  if (fault == Events::Flood)
    for (int i = 0; i < kFloodEvents; ++i) {
      subscription.events.push_back({subscription.next++, "printer-state-changed", site.PrinterUri(site.printers.front()), 0, 0});
      if (subscription.events.size() > kKeptEvents) subscription.events.pop_front();
    }
  switch (fault) {
    case Events::NoInterval: break;
    case Events::ZeroInterval: ippAddInteger(answer, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-get-interval", 0); break;
    case Events::AbsurdInterval:
      ippAddInteger(answer, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-get-interval", std::numeric_limits<int>::max());
      break;
    case Events::NegativeInterval: ippAddInteger(answer, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-get-interval", -1); break;
    default: ippAddInteger(answer, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-get-interval", kGetInterval); break;
  }
  ippAddInteger(answer, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "printer-up-time", 1700000000);
  // A sound server sends the events from the number asked for; these faults send others too.
  const int from = IntegerIn(request, "notify-sequence-numbers", 1);
  const bool all = fault == Events::NumbersGoBack;
  const bool repeat = fault == Events::NumbersRepeat;
  bool brought = false;
  for (std::size_t e = 0; e < subscription.events.size(); ++e) {
    const Subscription::Event& event = subscription.events[e];
    const bool lastSeen = repeat && e + 1 < subscription.events.size() && Wrapped(subscription.events[e + 1].number) == from;
    if (!all && !lastSeen && Wrapped(event.number) < from) continue;
    brought = true;
    ippAddSeparator(answer);
    ippAddInteger(answer, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-subscription-id", id);
    ippAddInteger(answer, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-sequence-number", Wrapped(event.number));
    ippAddString(answer, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_KEYWORD, "notify-subscribed-event", nullptr, event.name);
    ippAddString(answer, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_URI, "notify-printer-uri", nullptr, event.printerUri.c_str());
    if (event.job) {
      ippAddInteger(answer, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-job-id", event.job);
      ippAddInteger(answer, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_ENUM, "job-state", event.jobState);
    }
  }
  if (fault == Events::ForeignEvents)
    for (int number : {1, 2}) {
      ippAddSeparator(answer);
      ippAddInteger(answer, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-subscription-id", id + 1000);
      ippAddInteger(answer, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-sequence-number", number);
      ippAddString(answer, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_KEYWORD, "notify-subscribed-event", nullptr,
                   "printer-state-changed");
      ippAddString(answer, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_URI, "notify-printer-uri", nullptr,
                   site.PrinterUri(site.printers.front()).c_str());
    }
  // A server that lost its numbers starts them again.
  if (all && brought) {
    subscription.events.clear();
    subscription.next = 1;
  }
  return true;
}

// Sends what the connection takes now: one byte at a time when paced.
void FakeIppServer::Send(Client& client) {
  if (!client.endless.empty() && client.out.empty() && Clock::now() >= client.next) {
    client.Queue(client.endless);
    client.next = Clock::now() + kEndlessEvery;
  }
  while (client.Sending()) {
    if (client.Paced() && Clock::now() < client.next) return;
    static const std::array<char, 65536> kFiller{};
    const char* from = kFiller.data();
    std::size_t count = std::min(client.filler, kFiller.size());
    if (!client.out.empty()) {
      const Client::Piece& piece = client.out.front();
      from = piece.bytes->data() + piece.at;
      count = piece.bytes->size() - piece.at;
    }
    if (client.Paced()) count = std::min<std::size_t>(count, 1);
    const ssize_t sent = send(client.fd, from, count, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno != EAGAIN) client.closed = true;
      return;
    }
    if (!client.out.empty()) {
      Client::Piece& piece = client.out.front();
      piece.at += static_cast<std::size_t>(sent);
      if (piece.at == piece.bytes->size()) client.out.pop_front();
    } else {
      client.filler -= static_cast<std::size_t>(sent);
    }
    if (client.Paced()) client.next = Clock::now() + client.pace;
  }
  if (client.closeWhenSent) client.closed = true;
}

}  // namespace testing_support
