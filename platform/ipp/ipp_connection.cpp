#include "platform/ipp/ipp_connection.h"

#include "platform/ipp/answer_bounds.h"
#include "platform/ipp/failure_wording.h"
#include "platform/ipp/socket_deadlines.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QScopeGuard>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace ipp {
namespace {

Q_LOGGING_CATEGORY(IppLog, "spoolwarden.ipp", QtFatalMsg)

// Far beyond any real answer (a queue of 10,000 jobs answers in about 2 MiB); a server that sends
// more is not believed.
constexpr qsizetype kLongestAnswer = 64 * 1024 * 1024;
// libcups asks whether to go on waiting after each such silence; an interrupted wait ends then.
constexpr double kWaitSeconds = 0.25;
// A server answers "100 Continue" once before its answer: more are not followed.
constexpr int kMostContinues = 16;
// A print server's head is some hundred bytes, and libcups takes no line of it longer than 32 KiB;
// but it reads lines for as long as a server sends them. A head (with the page of a refusal that
// libcups reads along) longer than this is not read on.
constexpr long long kLongestHead = 64 * 1024;
// What may be taken from the socket ahead of the head when it is counted: libcups' buffer, and a
// record of the encryption (16 KiB and its frame).
constexpr long long kReadAhead = HTTP_MAX_BUFFER + 17 * 1024;
// A read that found the connection refused or reset tries again after this pause, doubling up to
// the longest: a restarting server is asked a few times a second at first, then once a second.
constexpr std::chrono::milliseconds kFirstPause{200}, kLongestPause{1000};

// Whether a failed call on the connection met a server that refused, reset or closed it: what a
// server does while it restarts.
bool Broken(int error) {
  return error == 0 || error == EPIPE || error == ECONNRESET || error == ECONNREFUSED || error == EHOSTDOWN;
}

// The reads of queues that may go again as they are: they change nothing on the server. The
// events are not asked again: a watcher whose event side fails reads its queues instead, and
// these wait for the server.
bool Repeatable(ipp_op_t operation) {
  switch (operation) {
    case IPP_OP_GET_JOBS:
    case IPP_OP_GET_JOB_ATTRIBUTES:
    case IPP_OP_GET_PRINTER_ATTRIBUTES:
    case IPP_OP_GET_PRINTERS:
    case IPP_OP_CUPS_GET_PRINTERS: return true;
    default: return false;
  }
}

IppMessage CopyOf(ipp_t* request) {
  IppMessage copy(ippNew());
  int minor = 0;
  const int major = ippGetVersion(request, &minor);
  ippSetVersion(copy.get(), major, minor);
  ippSetOperation(copy.get(), ippGetOperation(request));
  ippSetRequestId(copy.get(), ippGetRequestId(request));
  ippCopyAttributes(copy.get(), request, 1, nullptr, nullptr);
  return copy;
}

QString Local(const char* text) { return QString::fromUtf8(text ? text : ""); }

// The queue, job or server a request is about, as its printer-uri or job-uri names it; else the
// resource it goes to (a list of the server's queues).
QString TargetOf(ipp_t* request, const char* resource) {
  for (const char* name : {"job-uri", "printer-uri"})
    if (ipp_attribute_t* uri = ippFindAttribute(request, name, IPP_TAG_URI))
      return Local(ippGetString(uri, 0, nullptr));
  return Local(resource);
}

// Hands libcups' parser an answer already read into memory.
struct MemoryReader {
  const char* next;
  qsizetype left;
};

ssize_t ReadFromMemory(void* source, ipp_uchar_t* buffer, size_t length) {
  auto& reader = *static_cast<MemoryReader*>(source);
  const auto count = std::min<qsizetype>(reader.left, static_cast<qsizetype>(length));
  std::memcpy(buffer, reader.next, static_cast<size_t>(count));
  reader.next += count;
  reader.left -= count;
  return count;
}

}  // namespace

IppConnection::IppConnection(ServerAddress address, Deadlines deadlines, Waiter waiter,
                             std::shared_ptr<ReadCredentials> credentials)
    : address_(std::move(address)),
      deadlines_(deadlines),
      waiter_(waiter),
      socketDeadlines_(SocketDeadlines::Instance()),
      user_(cupsUser()),
      credentials_(std::move(credentials)) {}

IppConnection::~IppConnection() { Disconnect(); }

std::string IppConnection::UriOf(const QByteArray& path) const {
  std::array<char, HTTP_MAX_URI> uri{};
  const QByteArray host = address_.port == 0 ? QByteArray("localhost") : address_.host.toUtf8();
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri.data(), static_cast<int>(uri.size()), address_.tls ? "ipps" : "ipp",
                   nullptr, host.constData(), address_.port == 0 ? ippPort() : address_.port, "%s", path.constData());
  return uri.data();
}

std::string IppConnection::ServerUri() const { return UriOf("/"); }

IppMessage IppConnection::NewRequest(ipp_op_t operation) const {
  IppMessage request(ippNewRequest(operation));
  // Without the user's name the server withholds owners and job names.
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user_.c_str());
  return request;
}

IppMessage IppConnection::NewRequestAt(ipp_op_t operation, const std::string& uri) const {
  IppMessage request(ippNewRequest(operation));
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user_.c_str());
  return request;
}

IppMessage IppConnection::NewPrinterRequest(ipp_op_t operation, const QueuePlace& queue) const {
  return NewRequestAt(operation, UriOf(queue.path));
}

IppMessage IppConnection::NewServerRequest(ipp_op_t operation) const { return NewRequestAt(operation, ServerUri()); }

void IppConnection::Connect() {
  const QByteArray host = address_.host.toUtf8();
  // A zero wait only prepares the connection, so that the bounded waits are set before connecting.
  http_ = httpConnect2(host.constData(), address_.port, nullptr, AF_UNSPEC,
                       address_.tls ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED, 1, 0, nullptr);
  if (!http_) {
    if (const int lack = LackOfFiles()) throw TransportFailure(UnreachableText(address_.tree, lack, false, 0));
    throw TransportFailure(
        NotFoundText(address_.tree, Said(cupsLastErrorString(), QStringLiteral("its name has no address"))));
  }
  httpSetTimeout(http_, kWaitSeconds, &IppConnection::OnTimeout, this);
  AllowAnswer(deadlines_.connectMs / 1000.0);
  if (httpReconnect2(http_, deadlines_.connectMs, &cancelConnect_) != 0) {
    // libcups tells a socket it could not make as a host that is down.
    const int lack = LackOfFiles();
    const int error = lack ? lack : httpError(http_);
    Disconnect();
    if (Ended()) throw TransportFailure(EndedText(address_.tree));
    const QString why = UnreachableText(address_.tree, error, exchange_->timedOut, deadlines_.connectMs);
    if (!exchange_->timedOut && error != 0 && Broken(error)) {
      broken_ = true;
      throw ConnectionBroken(why);
    }
    throw TransportFailure(why);
  }
}

bool IppConnection::Reconnect(bool encrypted) {
  if (httpReconnect2(http_, deadlines_.connectMs, &cancelConnect_) != 0) {
    exchange_->failure = CauseOf(httpError(http_));
    return false;
  }
  Guard();
  if (encrypted && !httpIsEncrypted(http_)) {
    if (httpEncryption(http_, HTTP_ENCRYPTION_REQUIRED) != 0) {
      exchange_->ending = Ending::NotEncrypted;
      exchange_->failure = Said(cupsLastErrorString(), QStringLiteral("no encryption was agreed"));
      return false;
    }
    Guard();  // the handshake is no part of the answer's head
  }
  return true;
}

void IppConnection::Disconnect() {
  Unguard();
  if (http_) httpClose(http_);
  http_ = nullptr;
}

// A kept connection that the server closed meanwhile would make libcups reconnect with its own
// long waits; it is made again here instead.
bool IppConnection::Stale() const {
  if (httpGetReady(http_) > 0) return true;  // bytes no answer has taken
  pollfd idle{httpGetFd(http_), POLLIN, 0};
  return poll(&idle, 1, 0) != 0;
}

// A server answers "100 Continue" first and the answer itself a moment later, which many hold
// back until the first is acknowledged: the acknowledgement goes at once, not some 40 ms later.
void IppConnection::QuickAck() {
  const int on = 1;
  setsockopt(httpGetFd(http_), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

void IppConnection::Interrupt() {
  interrupted_ = true;
  EndWait();
}

void IppConnection::EndWait() {
  ++endings_;
  std::atomic_ref<int>(cancelConnect_).store(1);
  socketDeadlines_->CutNow(guard_);
}

bool IppConnection::Ended() const { return interrupted_ || endings_ != exchange_->endingsAtStart; }

void IppConnection::AllowAnswer(double seconds) {
  exchange_->allowedSeconds = seconds;
  exchange_->deadline.setPreciseRemainingTime(0, static_cast<qint64>(seconds * 1e9));
  Guard();
}

void IppConnection::Guard() {
  Unguard();
  const int fd = http_ ? httpGetFd(http_) : -1;
  if (fd < 0) return;
  guard_ = socketDeadlines_->Arm(fd, exchange_->deadline, exchange_->answerBegan ? 0 : kLongestHead + kReadAhead);
  // An interruption that came before the guard was armed.
  if (Ended()) socketDeadlines_->CutNow(guard_);
}

void IppConnection::Unguard() { socketDeadlines_->Disarm(guard_.exchange(0)); }

bool IppConnection::Overdue() {
  if (Ended() || exchange_->deadline.hasExpired()) exchange_->timedOut = true;
  return exchange_->timedOut;
}

// libcups asks only after a silence: a server that keeps sending is cut off by the checks of
// Overdue while the answer is read. It asks only while an exchange is under way. It asks too when
// an encrypted read of a socket shut down under it fails as if it were to be tried again: a head
// cut off there ends the wait, else libcups would try again until the deadline.
int IppConnection::OnTimeout(http_t*, void* self) {
  auto& connection = *static_cast<IppConnection*>(self);
  return connection.exchange_ && !connection.Overdue() && !connection.socketDeadlines_->HeadOverran(connection.guard_)
             ? 1
             : 0;
}

// libcups would read the answer attribute by attribute, each a few bytes taken from the socket by
// a wait and a receive of its own: tens of thousands for a queue of 500 jobs. The answer is read
// whole instead, then taken apart in memory.
ipp_t* IppConnection::ReadAnswer(int requestId) {
  const QString tooLong = QStringLiteral("the answer is longer than %1 MiB").arg(kLongestAnswer / (1024 * 1024));
  // An answer that says its length is refused before any of it is read when that is too long.
  const char* length = httpGetField(http_, HTTP_FIELD_CONTENT_LENGTH);
  const bool announced = length && *length;
  const long long announcedLength = announced ? std::strtoll(length, nullptr, 10) : 0;
  if (announcedLength > kLongestAnswer) {
    exchange_->failure = tooLong;
    return nullptr;
  }
  QByteArray body;
  body.reserve(static_cast<qsizetype>(std::max(announcedLength, 0LL)));
  std::array<char, 65536> chunk{};
  ssize_t got = 0;
  while ((got = httpRead2(http_, chunk.data(), chunk.size())) > 0) {
    if (Overdue()) return nullptr;
    if (body.size() + got > kLongestAnswer) {
      exchange_->failure = tooLong;
      return nullptr;
    }
    body.append(chunk.data(), got);
  }
  // A socket shut down at the deadline ends the read as if the answer had ended there.
  if (got < 0 || Overdue()) {
    exchange_->failure = CauseOf(httpError(http_));
    exchange_->broken = Broken(httpError(http_));
    return nullptr;
  }
  if (announced && body.size() < announcedLength) {
    exchange_->failure =
        QStringLiteral("the answer broke off after %1 of its %2 bytes").arg(body.size()).arg(announcedLength);
    return nullptr;
  }
  if (const std::optional<QString> beyond = BeyondBounds(body)) {
    exchange_->failure = *beyond;
    return nullptr;
  }
  MemoryReader reader{body.constData(), body.size()};
  ipp_t* answer = ippNew();
  if (ReadMessageAlone(&reader, ReadFromMemory, answer) == IPP_STATE_ERROR) {
    FreeMessageAlone(answer);
    exchange_->failure = QStringLiteral("the answer is not IPP");
    return nullptr;
  }
  if (ippGetRequestId(answer) != requestId) {
    exchange_->failure = QStringLiteral("the answer is to another request (number %1, not %2)")
                             .arg(ippGetRequestId(answer))
                             .arg(requestId);
    FreeMessageAlone(answer);
    return nullptr;
  }
  // Bytes past the answer would be read as the answer to the next request.
  exchange_->leftOver = Stale();
  return answer;
}

ipp_t* IppConnection::RoundTrip(IppMessage& request, const char* resource) {
  if (CarriesCredentials(request.get()) && !SafeForCredentials() && !Reconnect(true)) {
    if (exchange_->ending == Ending::NotEncrypted) exchange_->ending = Ending::CredentialsNotEncrypted;
    return nullptr;
  }
  const PasswordSources sources{
      address_.tree, credentials_.get(), asker_, deadlines_.passwordCheckSeconds, address_.announced, resource};
  for (bool firstTry = true;; firstTry = false) {
    if (!TrustHeld()) return nullptr;
    if (firstTry) OfferKept(*exchange_, *this, sources);
    exchange_->challenged = false;
    ippSetState(request.get(), IPP_STATE_IDLE);
    http_status_t status = cupsSendRequest(http_, request.get(), resource, ippLength(request.get()));
    QuickAck();
    if (status == HTTP_STATUS_CONTINUE || status == HTTP_STATUS_OK) {
      // A server answers "100 Continue" once before its answer; one that goes on so is not followed
      // to the deadline.
      int continues = 0;
      do status = httpUpdate(http_);
      while (status == HTTP_STATUS_CONTINUE && !Overdue() && ++continues < kMostContinues);
      if (status == HTTP_STATUS_CONTINUE && continues == kMostContinues) {
        exchange_->failure = QStringLiteral("the server answers \"100 Continue\" without end");
        return nullptr;
      }
    }
    // libcups ends a head whose line it cannot take (too long, or no HTTP) without a cause; the head
    // of one that went past its bound is cut off under it. Either way no status the server meant
    // came.
    const bool headOverran = socketDeadlines_->HeadOverran(guard_) ||
                             (status == HTTP_STATUS_OK && !socketDeadlines_->HeadRead(guard_));
    if (headOverran || (status == HTTP_STATUS_ERROR && httpError(http_) == 0)) {
      exchange_->headUnreadable = true;
      exchange_->failure = headOverran ? LongHeadCause(kLongestHead) : UnreadableHeadCause();
      return nullptr;
    }
    if (status == HTTP_STATUS_OK) {
      exchange_->answerBegan = true;
      return ReadAnswer(ippGetRequestId(request.get()));
    }
    socketDeadlines_->HeadRead(guard_);  // what follows is a refusal's page, read to its end
    httpFlush(http_);
    if (status == HTTP_STATUS_UPGRADE_REQUIRED && !httpIsEncrypted(http_)) {
      if (!Reconnect(true)) return nullptr;
      continue;
    }
    // The server asked for a password, after the request or while it was being sent, or refused the
    // user that libcups' local proof named.
    const bool localRefused = status == HTTP_STATUS_FORBIDDEN && exchange_->localSent;
    if (status != HTTP_STATUS_UNAUTHORIZED && !exchange_->challenged && !localRefused) {
      // libcups gives 503 of its own when the connection broke and could not be made again: no
      // status the server sent.
      const bool sent = status != HTTP_STATUS_ERROR && httpGetStatus(http_) == status;
      exchange_->failure = sent ? HttpCause(status) : CauseOf(httpError(http_));
      exchange_->broken = !sent && Broken(httpError(http_));
      return nullptr;
    }
    if (!AnswerChallenge(*exchange_, *this, sources)) return nullptr;
  }
}

// A password never outlives its request on the connection.
void IppConnection::ForgetCredentials() {
  if (http_) httpSetAuthString(http_, nullptr, nullptr);
}

// libcups would answer a challenge itself: it sends each password twice (once more after the
// server refused it) and keeps it for the connection's later requests. It is told that there is
// none, and the challenge is answered by AnswerChallenge instead.
const char* IppConnection::OnPassword(const char*, http_t*, const char*, const char*, void* self) {
  auto& connection = *static_cast<IppConnection*>(self);
  if (connection.exchange_) connection.exchange_->challenged = true;
  return nullptr;
}

void IppConnection::FailTransport() {
  const http_status_t status = httpGetStatus(http_);
  Disconnect();
  if (Ended()) throw TransportFailure(EndedText(address_.tree));
  const WordedFailure failure = NoAnswerFailure(address_.tree, *exchange_, status);
  switch (failure.kind) {
    case WordedFailure::Kind::Password: throw PasswordFailure(failure.text);
    case WordedFailure::Kind::HttpRefusal: throw HttpRefusal(failure.text, status);
    case WordedFailure::Kind::Untrusted: throw UntrustedFailure(failure.text);
    case WordedFailure::Kind::Transport: break;
  }
  if (exchange_->broken && !exchange_->timedOut && exchange_->ending == Ending::None) {
    broken_ = true;
    throw ConnectionBroken(failure.text);
  }
  throw TransportFailure(failure.text);
}

// As for a password: a server that only its announcement named may be any program of this machine.
bool IppConnection::SafeForCredentials() const { return FitForCredentials(http_, address_.announced); }

void IppConnection::SecureForCredentials() {
  ExchangeState exchange;
  exchange.endingsAtStart = endings_;
  exchange_ = &exchange;
  const auto over = qScopeGuard([this] { exchange_ = nullptr; });
  if (!http_) Connect();
  if (SafeForCredentials()) return;
  AllowAnswer(deadlines_.connectMs / 1000.0);
  const bool upgraded = Reconnect(true);
  Unguard();
  if (upgraded) return;
  if (exchange.ending == Ending::NotEncrypted) exchange.ending = Ending::CredentialsNotEncrypted;
  FailTransport();
}

Answer IppConnection::Exchange(IppMessage request, const char* resource, double answerSeconds, Passwords passwords) {
  // Only an end of a wait that comes from now on ends this request's.
  const int endingsAtStart = endings_;
  if (waiter_ != Waiter::Watcher || !Repeatable(ippGetOperation(request.get())))
    return ExchangeOnce(std::move(request), resource, answerSeconds, passwords, endingsAtStart);
  const double seconds = answerSeconds > 0 ? answerSeconds : deadlines_.answerSeconds;
  const QDeadlineTimer bound(deadlines_.connectMs + static_cast<qint64>(seconds * 1000));
  for (std::chrono::milliseconds pause = kFirstPause;; pause = std::min(pause * 2, kLongestPause)) {
    try {
      return ExchangeOnce(CopyOf(request.get()), resource, answerSeconds, passwords, endingsAtStart);
    } catch (const ConnectionBroken&) {
      if (bound.remainingTime() < pause.count() || !PauseBeforeAgain(pause, endingsAtStart)) throw;
    }
  }
}

bool IppConnection::PauseBeforeAgain(std::chrono::milliseconds pause, int endingsAtStart) const {
  constexpr auto kSlice = std::chrono::milliseconds(20);
  for (const QDeadlineTimer until(pause.count()); !until.hasExpired();) {
    if (interrupted_ || endings_ != endingsAtStart) return false;
    std::this_thread::sleep_for(std::min(kSlice, std::chrono::milliseconds(until.remainingTime())));
  }
  return !interrupted_ && endings_ == endingsAtStart;
}

Answer IppConnection::ExchangeOnce(IppMessage request, const char* resource, double answerSeconds, Passwords passwords,
                                   int endingsAtStart) {
  const ipp_op_t operation = ippGetOperation(request.get());
  QElapsedTimer taken;
  taken.start();
  ExchangeState exchange;
  exchange.endingsAtStart = endingsAtStart;
  exchange.mayAsk = waiter_ == Waiter::Window && passwords == Passwords::Asked;
  exchange.reading = IsRead(operation);
  exchange.offeredUser = user_;
  exchange_ = &exchange;
  const struct Over {
    ExchangeState*& current;
    ~Over() { current = nullptr; }
  } over{exchange_};
  if (!interrupted_) std::atomic_ref<int>(cancelConnect_).store(0);
  const QString target = TargetOf(request.get(), resource);
  if (http_ && Stale()) Disconnect();
  try {
    if (!http_) Connect();
  } catch (const TransportFailure& failure) {
    // Told as every failed request is.
    qCInfo(IppLog).noquote() << ippOpString(operation) << "to" << address_.tree << target << "took" << taken.elapsed()
                             << "ms: no answer," << failure.Message();
    throw;
  }
  cupsSetUser(user_.c_str());
  cupsSetPasswordCB2(&IppConnection::OnPassword, this);
  // The answer's bound starts once the server is reached: the request's whole wait stays within
  // the connection's bound and the answer's.
  AllowAnswer(answerSeconds > 0 ? answerSeconds : deadlines_.answerSeconds);
  Answer answer;
  answer.message.reset(RoundTrip(request, resource));
  Unguard();
  // A socket shut down at the deadline ends the wait as if the server had closed it.
  if (!answer.message) Overdue();
  if (!answer.message && exchange.timedOut)
    exchange.failure = (exchange.answerBegan ? QStringLiteral("the answer did not end within %1 seconds")
                                             : QStringLiteral("nothing within %1 seconds"))
                           .arg(exchange.allowedSeconds);
  ForgetCredentials();
  if (exchange.leftOver) Disconnect();
  if (answer.message) {
    answer.status = ippGetStatusCode(answer.message.get());
    // The server's text, shown in boxes: never an empty one.
    ipp_attribute_t* said = ippFindAttribute(answer.message.get(), "status-message", IPP_TAG_TEXT);
    answer.text = Said(said ? ippGetString(said, 0, nullptr) : nullptr, Local(ippErrorString(answer.status)));
    if (answer.status == IPP_STATUS_ERROR_VERSION_NOT_SUPPORTED)
      answer.text = OtherVersionText(address_.tree, answer.text);
  }
  // The operation, what it is about, its server and how it ended; never what the request carried.
  // Successes are routine, told only when asked for.
  QString outcome = answer.message ? Local(ippErrorString(answer.status)) : "no answer, " + exchange.failure;
  if (exchange.leftOver) outcome += QStringLiteral(", with bytes past its end (the connection is closed)");
  if (answer.message && answer.Succeeded())
    qCDebug(IppLog).noquote() << ippOpString(operation) << "to" << address_.tree << target << "took" << taken.elapsed()
                              << "ms:" << outcome;
  else
    qCInfo(IppLog).noquote() << ippOpString(operation) << "to" << address_.tree << target << "took" << taken.elapsed()
                             << "ms:" << outcome;
  if (!answer.message) FailTransport();
  // A name the user gave for a password stays this server's user; a password given for reading
  // is kept once the server took it.
  user_ = exchange.offeredUser;
  if (exchange.given && credentials_) credentials_->Keep(std::move(*exchange.given));
  return answer;
}

IppMessage IppConnection::Send(IppMessage request, const char* resource, Passwords passwords) {
  Answer answer = Exchange(std::move(request), resource, 0, passwords);
  if (!answer.Succeeded()) throw network::Failure(answer.text);
  return std::move(answer.message);
}

void IppConnection::Ping() {
  IppMessage request = NewServerRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
  try {
    Exchange(std::move(request), "/");
  } catch (const HttpRefusal&) {
    // Refused over HTTP, as a printer may refuse "/": it is there all the same.
  }
}

}  // namespace ipp
