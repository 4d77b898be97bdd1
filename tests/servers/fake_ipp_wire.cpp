// How the fake print server's answers travel, and the faults of its wire: answers cut short,
// trickled, oversized, endless, followed by another, with a header without end, or refused before
// they are read.

#include "tests/servers/fake_ipp_server_parts.h"

#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

namespace testing_support {
namespace {

constexpr std::size_t kOversized = 80 * 1024 * 1024;
// What a trickled answer announces beyond its own length.
constexpr std::size_t kTrickleExtra = 1024 * 1024;
constexpr int kManyNames = 200000;
// An endless answer sends a chunk of this many empty bytes so often.
constexpr std::size_t kEndlessChunk = 512;
constexpr auto kEndlessEvery = std::chrono::milliseconds(20);
// A header without end: so many bytes of it (more than a deadline lets through).
constexpr std::size_t kEndlessHeader = std::size_t{1} << 40;

std::string Head(const char* status, std::size_t length, const char* more = "") {
  return std::string("HTTP/1.1 ") + status +
         "\r\nContent-Type: application/ipp\r\nContent-Length: " + std::to_string(length) + "\r\n" + more + "\r\n";
}

// Header lines of about so many bytes in all, of a field that libcups knows and adds to.
std::string HeaderLines(std::size_t bytes) {
  static const std::string kLine = "Content-Language: en\r\n";
  std::string lines;
  lines.reserve(bytes + kLine.size());
  while (lines.size() < bytes) lines += kLine;
  return lines;
}

bool EndlessHeader(FakeIppServer::Wire wire) {
  using Wire = FakeIppServer::Wire;
  return wire == Wire::HeaderFlood || wire == Wire::EndlessHeaderLine || wire == Wire::RefusalFlood;
}

// An answer as it goes whole: its head, then its bytes.
std::string Whole(ipp_t* answer) {
  const std::string bytes = Bytes(answer);
  return Head("200 OK", bytes.size()) + bytes;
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

// An answer to Get-Jobs of one job, "INJECTED" (999), numbered `id`, to be sent past another answer
// in the same send, so that the client reads both at once.
std::string Injected(int id) {
  static const std::shared_ptr<const std::string> kInjected = JobsAnswer(
      [](ipp_t* answer) { testing_support::AddJob(answer, 999, "INJECTED"); });
  std::string injected = *kInjected;
  Renumber(injected, id);
  return Head("200 OK", injected.size()) + injected;
}

// An answer of attributes of different names, written byte by byte: libcups would take seconds
// to build it.
std::shared_ptr<const std::string> ManyNamesAnswer() {
  static const auto answer = std::make_shared<const std::string>([] {
    std::string bytes("\x02\x00\x00\x00\x00\x00\x00\x00\x01", 9);  // version, status, number, operation group
    bytes += '\x04';                                               // the printer group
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

bool FakeIppServer::ResetsConnections() const { return misbehaving_ && behaviour_.wire == Wire::ResetAfterAccept; }

bool FakeIppServer::AnswerByHead(Client& client, const std::string& head, Wire wire) {
  // A request to make the connection encrypted is answered as by a server that cannot.
  if (head.rfind("OPTIONS ", 0) == 0) {
    client.Queue("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    return true;
  }
  if (wire == Wire::AlwaysUnauthorized) {
    client.Queue("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"fake\"\r\nContent-Length: 0\r\n\r\n");
    return true;
  }
  if (behaviour_.refusesRoot && head.rfind("POST / ", 0) == 0) {
    client.Queue("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    return true;
  }
  return false;
}

bool FakeIppServer::AnswerAtFault(Client& client, ipp_t* request, Wire wire) {
  const ipp_op_t operation = ippGetOperation(request);
  // The end of a subscription is done first (see SendAnswer).
  if (EndlessHeader(wire) && operation != IPP_OP_CANCEL_SUBSCRIPTION) {
    SendEndlessHeader(client, wire);
    return true;
  }
  if (wire == Wire::EndlessContinue) {
    client.endless = "HTTP/1.1 100 Continue\r\n\r\n";
    client.next = Clock::now();
    return true;
  }
  if (wire == Wire::OtherVersion) {
    ipp_t* answer = ippNewResponse(request);
    ippSetStatusCode(answer, IPP_STATUS_ERROR_VERSION_NOT_SUPPORTED);
    client.Queue(Whole(answer));
    ippDelete(answer);
    return true;
  }
  if (behaviour_.refusesEventsOverHttp && operation == IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS) {
    client.Queue("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    return true;
  }
  if (behaviour_.authInfoRequired == std::vector<std::string>{"negotiate"} &&
      operation == IPP_OP_CUPS_AUTHENTICATE_JOB) {
    client.Queue("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Negotiate\r\nContent-Length: 0\r\n\r\n");
    return true;
  }
  return false;
}

void FakeIppServer::AnswerJobs(Client& client, ipp_t* request, bool misbehaving) {
  const Wire wire = misbehaving ? behaviour_.wire : Wire::Whole;
  const int id = ippGetRequestId(request);
  std::shared_ptr<const std::string> jobs = misbehaving && jobs_ ? jobs_ : HeldJobs(client.site, request);
  if (!jobs) {
    ipp_t* answer = ippNewResponse(request);
    ippSetStatusCode(answer, IPP_STATUS_ERROR_NOT_FOUND);
    client.Queue(Whole(answer));
    ippDelete(answer);
    return;
  }
  if (wire == Wire::Endless || wire == Wire::BytesPastAnswer) {
    std::string bytes = *jobs;
    Renumber(bytes, id);
    SendAnswer(client, bytes, wire, id);
    return;
  }
  if (wire == Wire::ManyNames) jobs = ManyNamesAnswer();
  const std::size_t size = wire == Wire::Oversized ? kOversized : jobs->size();
  client.Queue(
      Head("200 OK", size + (wire == Wire::Trickle ? kTrickleExtra : 0), HeaderLines(behaviour_.longerHeader).c_str()));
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

// Sends an answer as the wire carries every answer: whole, endless, trickled, or followed by
// another.
void FakeIppServer::SendAnswer(Client& client, const std::string& bytes, Wire wire, int id) {
  if (wire == Wire::Endless) {
    SendEndless(client, bytes);
    return;
  }
  if (EndlessHeader(wire)) {
    SendEndlessHeader(client, wire);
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

// A status line, then header bytes without end: lines of a field that libcups knows and adds to
// what came before, or one line that never ends.
void FakeIppServer::SendEndlessHeader(Client& client, Wire wire) {
  static const auto kLines = std::make_shared<const std::string>(HeaderLines(65536));
  static const auto kLine = std::make_shared<const std::string>(65536, 'x');
  client.Queue(wire == Wire::RefusalFlood ? "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"fake\"\r\n"
                                          : "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n");
  if (wire == Wire::EndlessHeaderLine) client.Queue("X-Filler: ");
  client.fill = wire == Wire::EndlessHeaderLine ? kLine : kLines;
  client.filler = kEndlessHeader;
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
    const char* from = client.fill ? client.fill->data() : kFiller.data();
    std::size_t count = std::min(client.filler, client.fill ? client.fill->size() : kFiller.size());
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
