/*
 * Runs an HTTP and IPP print server on one background thread, so that tests can meet sound and
 * misbehaving answers over real sockets. Serve polls the listener and the connections, Take cuts
 * whole requests out of what arrived, Answer queues the reply on the client, and Send writes as
 * much of it as the socket accepts. Answers are thus never written where they are made, which lets
 * slow, oversized and truncated ones share the one loop. The test thread reads the recorded heads
 * and requests as copies, under the mutex that the server thread holds while adding to them.
 */
#include "tests/ipp/fake_ipp_server.h"

#include "tests/ipp/test_sockets.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// 83,886,080 bytes. They are sent as repeated filler of up to 65,536 bytes at a time, so the
// server never holds an answer of this size in memory.
constexpr std::size_t kOversized = 80 * 1024 * 1024;

// Writes a message as IPP bytes.
std::string Bytes(ipp_t* message) {
  std::string bytes;
  // ippWriteIO goes on from the message's state, so idle makes it begin with the header.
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
  // Must outlive the loop below, as each ippReadIO call goes on from the position kept here.
  MemorySource source{body};
  ipp_t* request = ippNew();
  const auto read = [](void* from, ipp_uchar_t* buffer, size_t length) -> ssize_t {
    auto& memory = *static_cast<MemorySource*>(from);
    // At the end of the body the count is 0, which ippReadIO takes as an error. An empty body or
    // one cut short therefore ends the loop with no request rather than hanging it.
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
  // The caller owns the request and must ippDelete it.
  return request;
}

std::string Head(const char* status, std::size_t length, const char* more = "") {
  return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: application/ipp\r\nContent-Length: " +
         std::to_string(length) + "\r\n" + more + "\r\n";
}

// The value of a header field in a request head, empty when it has none.
std::string Field(const std::string& head, const std::string& name) {
  // Only the head is lowered, so `name` must be given in lower case. The value is cut from the
  // original head and keeps its case.
  std::string lower = head;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // The leading line break ties the match to the start of a line, so a name inside another field's
  // value or in the request line is not found.
  const std::size_t at = lower.find("\r\n" + name + ":");
  if (at == std::string::npos) return {};
  // The 3 skips the line break and the colon. With the line break of "Expect: 100-continue" at 0,
  // the search starts at 0 + 6 + 3 = 9, the space, and the value begins at 10.
  const std::size_t begin = head.find_first_not_of(' ', at + name.size() + 3);
  return head.substr(begin, head.find("\r\n", begin) - begin);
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

}  // namespace

void AddJob(ipp_t* answer, int id, const char* name, const char* owner, int state) {
  // The separator starts a new job group; without it the attributes of consecutive jobs would run
  // together into one.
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

// What is still to be sent is a row of byte strings, and then filler bytes.
struct FakeIppServer::Client {
  // The bytes are shared, so many connections can send the same large answer, each with its own
  // position in it.
  struct Piece {
    std::shared_ptr<const std::string> bytes;
    std::size_t at = 0;
  };
  int fd = -1;
  std::string in;
  bool continued = false;  // the current request was told to go on
  std::deque<Piece> out;
  std::size_t filler = 0;
  bool paced = false;  // one byte a second
  Clock::time_point next;
  bool closeWhenSent = false;
  // Set by Take or Send; the descriptor itself is closed in Serve, when the client is removed.
  bool closed = false;

  void Queue(std::string bytes) { out.push_back({std::make_shared<const std::string>(std::move(bytes)), 0}); }
  bool Sending() const { return !out.empty() || filler > 0; }
};

// The job answers read `behaviour_`, not the moved-from parameter, so that member has to be
// initialised before them. The thread starts last, once the listener, the port and both answers
// are there for it to use.
FakeIppServer::FakeIppServer(Behaviour behaviour, From from, const char* host)
    : behaviour_(std::move(behaviour)),
      misbehaving_(from == From::Start),
      // Made once: a large answer costs the server its memory only once.
      jobs_(JobsAnswer(behaviour_.jobs)),
      soundJobs_(JobsAnswer([](ipp_t* answer) {
        for (int id = 1; id <= 3; ++id) AddJob(answer, id);
      })) {
  listener_ = ListenOn(host, &port_);
  server_ = std::thread([this] { Serve(); });
}

FakeIppServer::~FakeIppServer() {
  // Serve looks at this once a round, and its poll waits at most 50 ms. The join comes before
  // closing the listener, so the thread never polls a closed descriptor.
  stopping_ = true;
  server_.join();
  close(listener_);
}

std::vector<std::string> FakeIppServer::Heads() const {
  std::lock_guard lock(mutex_);
  return heads_;
}

std::vector<std::string> FakeIppServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeIppServer::Serve() {
  std::vector<std::unique_ptr<Client>> clients;
  while (!stopping_) {
    // Entry 0 is the listener and entry i + 1 belongs to clients[i]. That pairing is why clients
    // are removed and added only after the loop that reads the events.
    std::vector<pollfd> waiting{{listener_, POLLIN, 0}};
    for (const auto& client : clients)
      waiting.push_back({client->fd, static_cast<short>(POLLIN | (client->Sending() && !client->paced ? POLLOUT : 0)), 0});
    // A paced client does not ask for POLLOUT, which would wake the loop constantly while its next
    // byte is not yet due. The 50 ms limit brings Send round to check the time instead.
    poll(waiting.data(), waiting.size(), 50);
    for (std::size_t i = 0; i < clients.size(); ++i) {
      Client& client = *clients[i];
      const short events = waiting[i + 1].revents;
      if (events & (POLLIN | POLLHUP | POLLERR)) Take(client);
      if (!client.closed) Send(client);
    }
    clients.erase(std::remove_if(clients.begin(), clients.end(),
                                 [](const auto& client) {
                                   if (client->closed) close(client->fd);
                                   return client->closed;
                                 }),
                  clients.end());
    if (waiting[0].revents & POLLIN) {
      auto client = std::make_unique<Client>();
      client->fd = accept(listener_, nullptr, nullptr);
      // Non-blocking, so a client that stops reading cannot hold up the others in Send.
      fcntl(client->fd, F_SETFL, fcntl(client->fd, F_GETFL) | O_NONBLOCK);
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
  // One read may bring several requests or only part of one; whatever is incomplete stays in `in`
  // for the next call.
  for (;;) {
    const std::size_t end = client.in.find("\r\n\r\n");
    if (end == std::string::npos) return;
    // Keeps the line break of the last field, which Field needs to find where that value ends.
    const std::string head = client.in.substr(0, end + 2);
    const std::string length = Field(head, "content-length");
    const std::size_t size = length.empty() ? 0 : std::stoul(length);
    // Queued before the body is waited for, since the client may hold the body back until told to
    // go on. The flag stops a repeat while the body arrives in pieces.
    if (!client.continued && !Field(head, "expect").empty()) {
      client.Queue("HTTP/1.1 100 Continue\r\n\r\n");
      client.continued = true;
    }
    // With the blank line found at 100 and a length of 50, the request is whole at 154 bytes.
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
  // Read once, so that the wire behaviour and the job list chosen below belong together.
  const bool misbehaving = misbehaving_;
  const Wire wire = misbehaving ? behaviour_.wire : Wire::Whole;
  const std::shared_ptr<const std::string>& jobs = misbehaving ? jobs_ : soundJobs_;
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
  // Recorded as the operation and then the numbers it carries, for example "Set-Job-Attributes
  // job-id=7 job-priority=80". Requests turned away above appear only among the heads.
  std::string said = ippOpString(operation);
  for (const char* name : {"job-id", "job-priority"})
    if (ipp_attribute_t* attribute = ippFindAttribute(request, name, IPP_TAG_INTEGER))
      said += std::string(" ") + name + "=" + std::to_string(ippGetInteger(attribute, 0));
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(said);
  }
  if (behaviour_.refusesEventsOverHttp && operation == IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS) {
    ippDelete(request);
    client.Queue("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  // Takes over the request's number, so the request can be deleted straight away.
  ipp_t* answer = ippNewResponse(request);
  ippDelete(request);
  switch (operation) {
    case IPP_OP_GET_JOBS: {
      ippDelete(answer);
      const std::size_t size = wire == Wire::Oversized ? kOversized : jobs->size();
      client.Queue(Head("200 OK", size));
      if (wire == Wire::Oversized) {
        client.filler = kOversized;
        return;
      }
      // The answer made once, with this request's number.
      std::string start = jobs->substr(0, 8);
      // Bytes 4 to 7 of an IPP message hold the request number, highest byte first: 258 becomes 0,
      // 0, 1, 2. Only this copy is changed; the shared answer is sent from byte 8 on.
      for (int byte = 0; byte < 4; ++byte) start[4 + byte] = static_cast<char>((id >> (24 - 8 * byte)) & 0xff);
      client.Queue(std::move(start));
      // The head has already promised the full size, so the client sees the connection close in
      // the middle of the body.
      const bool truncated = wire == Wire::Truncated;
      client.out.push_back({truncated ? std::make_shared<const std::string>(jobs->substr(0, jobs->size() / 2)) : jobs, 8});
      client.closeWhenSent = truncated;
      if (wire == Wire::OneBytePerSecond) {
        client.paced = true;
        // The first byte may go at once. The head is still queued as well, so it is paced too.
        client.next = Clock::now();
      }
      return;
    }
    case IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS:
    case IPP_OP_CREATE_JOB_SUBSCRIPTIONS:
    case IPP_OP_GET_NOTIFICATIONS:
    case IPP_OP_RENEW_SUBSCRIPTION:
    case IPP_OP_CANCEL_SUBSCRIPTION:
      ippSetStatusCode(answer, IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED);
      break;
    case IPP_OP_GET_PRINTER_ATTRIBUTES:
    case IPP_OP_CUPS_GET_PRINTERS:
      ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, "P1");
      ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, "The fake printer");
      ippAddInteger(answer, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
      ippAddBoolean(answer, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
      break;
    default:
      break;  // commands succeed
  }
  const std::string bytes = Bytes(answer);
  ippDelete(answer);
  client.Queue(Head("200 OK", bytes.size()) + bytes);
}

// Sends what the connection takes now: one byte a second when paced.
void FakeIppServer::Send(Client& client) {
  while (client.Sending()) {
    if (client.paced && Clock::now() < client.next) return;
    static const std::array<char, 65536> kFiller{};
    const char* from = kFiller.data();
    // Filler goes out only once the queued pieces are gone; until then this count is replaced
    // below.
    std::size_t count = std::min(client.filler, kFiller.size());
    if (!client.out.empty()) {
      const Client::Piece& piece = client.out.front();
      from = piece.bytes->data() + piece.at;
      count = piece.bytes->size() - piece.at;
    }
    if (client.paced) count = std::min<std::size_t>(count, 1);
    // MSG_NOSIGNAL makes a connection closed by the other side an error here instead of a signal
    // that would end the test process.
    const ssize_t sent = send(client.fd, from, count, MSG_NOSIGNAL);
    if (sent < 0) {
      // A full socket buffer leaves the positions untouched, and a later round sends from the same
      // byte.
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
    if (client.paced) client.next = Clock::now() + std::chrono::seconds(1);
  }
  // Reached only when nothing is left to send, as each early return above skips it.
  if (client.closeWhenSent) client.closed = true;
}

}  // namespace testing_support
