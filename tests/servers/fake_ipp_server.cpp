// The fake print server's connections: it takes them on every port, reads each whole request
// and hands it to the part that answers it.

#include "tests/servers/fake_ipp_server_parts.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace testing_support {
namespace {

// Refers to the request's bytes without copying them, so they have to outlive it; `at` is how far
// they have been read.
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
    // Gives no more than is left. A body that breaks off inside a message thus yields a short
    // read, which libcups reports as an error, and the request counts as not IPP.
    const std::size_t count = std::min(length, memory.bytes.size() - memory.at);
    std::memcpy(buffer, memory.bytes.data() + memory.at, count);
    memory.at += count;
    return static_cast<ssize_t>(count);
  };
  ipp_state_t state = IPP_STATE_IDLE;
  // The data state means that the attributes are complete; a document that follows them is left
  // unread.
  while ((state = ippReadIO(&source, read, 1, nullptr, request)) != IPP_STATE_DATA)
    if (state == IPP_STATE_ERROR) {
      ippDelete(request);
      return nullptr;
    }
  return request;
}

// The value of a header field in a request head, empty when it has none.
std::string Field(const std::string& head, const std::string& name) {
  // The lower-case copy serves only to find the field, so `name` must be given in lower case. The
  // value is cut from the original, since credentials depend on case.
  std::string lower = head;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // The line break in front keeps a name from matching inside a longer one, as "length" would in
  // "content-length". For the last field to end properly, the head must keep its final line break.
  const std::size_t at = lower.find("\r\n" + name + ":");
  if (at == std::string::npos) return {};
  // Skips the two characters of the line break, the name and the colon: 17 characters for
  // "content-length".
  const std::size_t begin = head.find_first_not_of(' ', at + name.size() + 3);
  return head.substr(begin, head.find("\r\n", begin) - begin);
}

// Whether a request's head carries Basic credentials with this password, of any user.
bool CarriesPassword(const std::string& head, const std::string& password) {
  const std::string authorization = Field(head, "authorization");
  if (authorization.rfind("Basic ", 0) != 0) return false;
  std::array<char, 256> pair{};
  // Goes in as the room for the decoded text, 255 bytes, and comes back as its length.
  int length = static_cast<int>(pair.size() - 1);
  httpDecode64_2(pair.data(), &length, authorization.c_str() + 6);
  const std::string given(pair.data(), static_cast<std::size_t>(std::max(length, 0)));
  // The first colon ends the user name, so a password may hold colons itself: "u:a:b" carries the
  // password "a:b".
  const std::size_t colon = given.find(':');
  return colon != std::string::npos && given.substr(colon + 1) == password;
}

// The request as Requests tells it: its operation, and the job-id and job-priority it carries.
std::string Said(ipp_t* request) {
  // A request may read "Set-Job-Attributes job-id=7 job-priority=60". The order is fixed here,
  // whatever the order in the request, and absent attributes are left out.
  std::string said = ippOpString(ippGetOperation(request));
  for (const char* name : {"job-id", "job-priority"})
    if (ipp_attribute_t* attribute = ippFindAttribute(request, name, IPP_TAG_INTEGER))
      said += std::string(" ") + name + "=" + std::to_string(ippGetInteger(attribute, 0));
  return said;
}

}  // namespace

std::string Bytes(ipp_t* message) {
  std::string bytes;
  // ippWriteIO goes on from the state the message is in, so it is set back to the start for the
  // whole message to be written.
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

// Reads the first value only. An attribute of that name with another type counts as absent.
int IntegerIn(ipp_t* message, const char* name, int otherwise) {
  ipp_attribute_t* attribute = ippFindAttribute(message, name, IPP_TAG_INTEGER);
  return attribute ? ippGetInteger(attribute, 0) : otherwise;
}

FakeIppServer::FakeIppServer(Behaviour behaviour, From from, const char* host, int port)
    : FakeIppServer(Shape{}, std::move(behaviour), host, port) {
  misbehaving_ = from == From::Start;
}

// The jobs answer is made from behaviour_, as the parameter has already been moved from.
FakeIppServer::FakeIppServer(Shape shape, Behaviour behaviour, const char* host, int port)
    : LoopbackServer(host, shape.servers, port),
      behaviour_(std::move(behaviour)),
      misbehaving_(true),
      jobs_(behaviour_.jobs ? JobsAnswer(behaviour_.jobs) : nullptr) {
  for (int s = 0; s < shape.servers; ++s) {
    auto site = std::make_unique<Site>();
    // Site s belongs to port s, and Serve relies on that order when it gives a connection its
    // site.
    site->port = Ports()[static_cast<std::size_t>(s)];
    for (int q = 0; q < shape.queues; ++q) {
      // A lone queue is "P1"; two are "Q1" and "Q2".
      Printer printer{shape.queues == 1 ? "P1" : "Q" + std::to_string(q + 1), {}, nullptr};
      // The numbering goes on from queue to queue: with three jobs each, Q2's first number follows
      // Q1's third.
      for (int j = 0; j < shape.jobs; ++j) printer.jobs.push_back(site->nextJob++);
      site->printers.push_back(std::move(printer));
    }
    sites_.push_back(std::move(site));
  }
  // Comes last, since serving uses the sites built above.
  Start();
}

// Stops here, while the sites and other members that Serve uses still exist.
FakeIppServer::~FakeIppServer() { Stop(); }

std::vector<std::string> FakeIppServer::Heads() const {
  std::lock_guard lock(mutex_);
  return heads_;
}

std::vector<std::string> FakeIppServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Holds only requests that could be read as IPP: those answered by their head alone, refused for
// the password or unreadable are not among them.
std::vector<Clock::time_point> FakeIppServer::RequestTimes(int server) const {
  std::lock_guard lock(mutex_);
  return sites_.at(static_cast<std::size_t>(server))->times;
}

// One loop serves all connections. The listeners come first in `waiting`, then the clients in
// order, so client i is at listeners.size() + i; clients are therefore removed and added only
// after their events have been handled.
void FakeIppServer::Serve() {
  const std::vector<int>& listeners = Listeners();
  std::vector<std::unique_ptr<Client>> clients;
  while (!Stopping()) {
    std::vector<pollfd> waiting;
    for (int listener : listeners) waiting.push_back({listener, POLLIN, 0});
    // Room to write is asked for only when something is to be sent at once. Otherwise poll would
    // return immediately, round after round, on an idle or paced connection.
    for (const auto& client : clients)
      waiting.push_back(
          {client->fd, static_cast<short>(POLLIN | (client->Sending() && !client->Paced() ? POLLOUT : 0)), 0});
    // Paced answers send their next byte on time; else the server looks whether to stop now and then.
    Clock::duration wait = std::chrono::milliseconds(50);
    // An overdue byte gives a wait of zero, not a negative one, which poll would take as waiting
    // without end.
    for (const auto& client : clients)
      if ((client->Paced() && client->Sending()) || (!client->endless.empty() && !client->Sending()))
        wait = std::min(wait, std::max(client->next - Clock::now(), Clock::duration{}));
    // Rounded up, so that a remaining 0.4 ms waits 1 ms instead of spinning with a wait of 0.
    poll(waiting.data(), waiting.size(), static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
    for (std::size_t i = 0; i < clients.size(); ++i) {
      Client& client = *clients[i];
      const short events = waiting[listeners.size() + i].revents;
      // A hang-up or error also leads to a read, which is where a lost connection is noticed.
      if (events & (POLLIN | POLLHUP | POLLERR)) Take(client);
      // Called whatever poll reported, as paced answers depend on the time and not on an event.
      if (!client.closed) Send(client);
    }
    // After the reading, so that a request that arrived in this round counts, and before closed
    // clients are removed.
    AnswerHeld(clients);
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
      // Without this a client that does not read its answer could block the loop, and with it the
      // other connections.
      fcntl(client->fd, F_SETFL, fcntl(client->fd, F_GETFL) | O_NONBLOCK);
      // An answer goes in pieces (its head, its number, its body): without this each waits for the
      // client's delayed acknowledgement of the one before, some 40 ms.
      const int now = 1;
      setsockopt(client->fd, IPPROTO_TCP, TCP_NODELAY, &now, sizeof now);
      // The connection ends before any of its requests is read, so nothing of it appears in Heads.
      if (ResetsConnections()) {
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
  // Zero bytes mean that the client closed its end. EAGAIN only means that nothing is there yet,
  // and the connection stays.
  if (got == 0 || (got < 0 && errno != EAGAIN)) {
    client.closed = true;
    return;
  }
  if (got > 0) client.in.append(buffer.data(), static_cast<std::size_t>(got));
  // A connection kept from before the server began to misbehave is reset at its next request.
  if (got > 0 && ResetsConnections()) {
    client.Reset();
    client.closed = true;
    return;
  }
  // One read may bring several requests or part of one. Whole ones are answered in turn; the rest
  // stays in client.in until more arrives.
  while (!client.closed) {
    const std::size_t end = client.in.find("\r\n\r\n");
    if (end == std::string::npos) return;
    // Keeps the line break of the last field, which Field needs to find where its value ends.
    const std::string head = client.in.substr(0, end + 2);
    const std::string length = Field(head, "content-length");
    const std::size_t size = length.empty() ? 0 : std::stoul(length);
    // Said before the body is complete, since the client may be waiting for it to send the body.
    // `continued` keeps it from being repeated when the body comes in several reads.
    if (!client.continued && !Field(head, "expect").empty()) {
      client.Queue("HTTP/1.1 100 Continue\r\n\r\n");
      client.continued = true;
    }
    // The blank line takes four characters: with the head ending at 200 and a body of 50, 254
    // bytes are needed.
    if (client.in.size() < end + 4 + size) return;
    const std::string body = client.in.substr(end + 4, size);
    client.in.erase(0, end + 4 + size);
    client.continued = false;
    {
      // The lock ends with this block, because HoldBack and Answer take it themselves.
      std::lock_guard lock(mutex_);
      heads_.push_back(head);
    }
    if (!HoldBack(client, head, body)) Answer(client, head, body);
  }
}

// True when the request was put aside, to be answered by AnswerHeld once each server has been
// asked. After that allAsked_ stays set here and later requests are answered at once.
bool FakeIppServer::HoldBack(Client& client, const std::string& head, const std::string& body) {
  if (allAsked_ || !misbehaving_ || behaviour_.wire != Wire::UntilAllAsked) return false;
  std::lock_guard lock(mutex_);
  sites_[client.site]->asked = true;
  client.held.emplace_back(head, body);
  return true;
}

void FakeIppServer::AnswerHeld(std::vector<std::unique_ptr<Client>>& clients) {
  if (allAsked_ || !misbehaving_ || behaviour_.wire != Wire::UntilAllAsked) return;
  {
    std::lock_guard lock(mutex_);
    // One request is enough for a server to count as asked. The lock is released before the
    // answers, which need it again.
    allAsked_ = std::all_of(sites_.begin(), sites_.end(), [](const auto& site) { return site->asked; });
  }
  if (!allAsked_) return;
  for (const auto& client : clients) {
    // The held list is emptied as it is taken, so no request is answered twice.
    for (const auto& [head, body] : std::exchange(client->held, {})) Answer(*client, head, body);
    if (!client->closed) Send(*client);
  }
}

void FakeIppServer::Answer(Client& client, const std::string& head, const std::string& body) {
  // Read once and passed on, so that one request is judged by the same value throughout.
  const bool misbehaving = misbehaving_;
  const Wire wire = misbehaving ? behaviour_.wire : Wire::Whole;
  if (AnswerByHead(client, head, wire)) return;
  // Checked before the body is read: a refused request is in Heads but not in Requests. The stated
  // length of 0 lets the client use the connection again.
  if (!behaviour_.password.empty() && !CarriesPassword(head, behaviour_.password)) {
    client.Queue("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"fake\"\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  ipp_t* request = ReadRequest(body);
  if (!request) {
    client.Queue("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  {
    // Recorded before the answer goes out, so a test that has received its answer finds the
    // request here, also one answered at fault.
    std::lock_guard lock(mutex_);
    requests_.push_back(Said(request));
    sites_[client.site]->times.push_back(Clock::now());
  }
  const ipp_op_t operation = ippGetOperation(request);
  // True means that the request has been dealt with; deleting it is still left to this method.
  if (AnswerAtFault(client, request, wire)) {
    ippDelete(request);
    return;
  }
  if (operation == IPP_OP_GET_JOBS) {
    AnswerJobs(client, request, misbehaving);
    ippDelete(request);
    return;
  }
  // Taken while the request still exists; SendAnswer needs it after the request is deleted.
  const int id = ippGetRequestId(request);
  ipp_t* answer = ippNewResponse(request);
  Reply reply = Reply::Send;
  switch (operation) {
    case IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS:
    case IPP_OP_CREATE_JOB_SUBSCRIPTIONS:
    case IPP_OP_GET_NOTIFICATIONS:
    case IPP_OP_RENEW_SUBSCRIPTION:
    case IPP_OP_GET_SUBSCRIPTIONS:
    case IPP_OP_CANCEL_SUBSCRIPTION: reply = AnswerEvents(client.site, request, answer, misbehaving); break;
    default: AnswerPrinters(client.site, request, answer); break;
  }
  ippDelete(request);
  if (reply == Reply::Reset) {
    ippDelete(answer);
    client.Reset();
    return;
  }
  const std::string bytes = Bytes(answer);
  ippDelete(answer);
  // With Reply::None nothing is queued, and the client is left waiting for its answer.
  if (reply == Reply::Send) SendAnswer(client, bytes, wire, id);
}

}  // namespace testing_support
