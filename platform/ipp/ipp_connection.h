#pragma once

#include "platform/ipp/exchange_state.h"
#include "platform/ipp/password_challenge.h"
#include "platform/ipp/queue_place.h"
#include "platform/ipp/read_credentials.h"
#include "platform/ipp/server_list.h"
#include "platform/ipp/server_trust.h"
#include "platform/ipp/string_pool.h"
#include "platform/network/print_network.h"

#include <cups/cups.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

namespace ipp {

class SocketDeadlines;

struct IppDeleter {
  void operator()(ipp_t* message) const { FreeMessageAlone(message); }
};
using IppMessage = std::unique_ptr<ipp_t, IppDeleter>;

// How long a request may keep the program waiting, from its start: at most `connectMs` to reach
// the server, then `answerSeconds` for the whole answer, however the server sends it (silent,
// one byte at a time, or without end). The bound holds for every byte, not only for silences.
struct Deadlines {
  int connectMs = 3000;      // to reach the server
  double answerSeconds = 4;  // for the whole answer
  // after a password was given: servers check passwords slowly, and refused ones more slowly
  double passwordCheckSeconds = 10;
};

// Who waits for a connection's answers. The window's own connections show the user that it waits
// and ask for passwords; a watcher's connection does neither and gives up at once when told to,
// but rides out a server's restart: its reads of queues go again while the server refuses or
// resets the connection, within their bound. A probe of whether the server is there asks nothing
// and tries once.
enum class Waiter { Window, Watcher, Probe };

// No answer came: the server is unreachable, silent or stalled, or a password was refused or not
// given. Unlike a failure the server answered with, it says nothing about the queue itself.
class TransportFailure : public network::Failure {
 public:
  using Failure::Failure;
};

// The server refused the connection, or reset or closed it before it answered, as a server does
// for a moment while it restarts.
class ConnectionBroken : public TransportFailure {
 public:
  using TransportFailure::TransportFailure;
};

// The server asked for a password that the request could not give: none was asked for or given,
// or the one given was refused. The server is there all the same.
class PasswordFailure : public TransportFailure {
 public:
  using TransportFailure::TransportFailure;
};

// The server presented a certificate that is not trusted: nothing was sent to it.
class UntrustedFailure : public TransportFailure {
 public:
  using TransportFailure::TransportFailure;
};

// A request the server refused over HTTP, before any IPP answer: some printers so refuse a request
// to a resource they do not serve.
class HttpRefusal : public TransportFailure {
 public:
  HttpRefusal(const QString& message, http_status_t status) : TransportFailure(message), status_(status) {}
  http_status_t Status() const { return status_; }

 private:
  http_status_t status_;
};

// Whether a request may ask the user for a password. Browsing does not: like a watcher, it shows
// what the server shows without one.
enum class Passwords { Asked, NotAsked };

// The answer of a request that reached the server, successful or not.
struct Answer {
  IppMessage message;
  ipp_status_t status = IPP_STATUS_OK;
  QString text;  // the server's own status message
  bool Succeeded() const { return status <= IPP_STATUS_OK_EVENTS_COMPLETE; }
};

// One print server over IPP: a kept connection, made again whenever it broke, with every wait
// bounded. Requests carry the local user's name, or the name the user gave for a password.
// A password is asked for each request that needs one, sent once per answer of the user, only
// over an encrypted connection unless the server is on this machine, and forgotten when the
// request ends; but one given for reading is kept in `credentials` (when there are any) and sent
// with the later reads of every connection that shares them.
class IppConnection final : private ChallengedConnection {
 public:
  explicit IppConnection(ServerAddress address, Deadlines deadlines = {}, Waiter waiter = Waiter::Window,
                         std::shared_ptr<ReadCredentials> credentials = nullptr);
  ~IppConnection();
  IppConnection(const IppConnection&) = delete;
  IppConnection& operator=(const IppConnection&) = delete;

  const ServerAddress& Address() const { return address_; }
  // The URI of a path on this server, and the server's own (a request to it concerns every queue).
  std::string UriOf(const QByteArray& path) const;
  std::string ServerUri() const;

  // A request with the attributes every request carries; with the printer-uri of `uri`, of a
  // queue or of the server.
  IppMessage NewRequest(ipp_op_t operation) const;
  IppMessage NewRequestAt(ipp_op_t operation, const std::string& uri) const;
  IppMessage NewPrinterRequest(ipp_op_t operation, const QueuePlace& queue) const;
  IppMessage NewServerRequest(ipp_op_t operation) const;

  // Sends the request to `resource` and gives the server's answer. Throws TransportFailure when
  // no answer came: unreachable, silent or stalled server, refused or cancelled password. An
  // answer may take `answerSeconds` instead of the usual bound (a server holding a long poll).
  // A watcher's read that finds the connection refused or reset (a server restarting) goes again
  // after a short pause, for as long as the request's bound (to reach the server, then to answer)
  // allows.
  Answer Exchange(IppMessage request, const char* resource, double answerSeconds = 0,
                  Passwords passwords = Passwords::Asked);
  // Whether a request of this connection found it refused or reset since the last call: the server
  // may have restarted meanwhile.
  bool TakeBroken() { return std::exchange(broken_, false); }
  // Like Exchange, and also throws the server's message when the request failed.
  IppMessage Send(IppMessage request, const char* resource, Passwords passwords = Passwords::Asked);
  // A short request that any server answers at once, even with a refusal: throws
  // TransportFailure unless the server is there.
  void Ping();
  // Readies the connection for credentials that a request carries itself (auth-info): they go
  // only to this machine or encrypted, so a connection to another machine is upgraded now.
  // Throws TransportFailure, saying why, when the server cannot encrypt.
  void SecureForCredentials();

  // Makes every wait of this connection, now or later, end at once (from any thread).
  void Interrupt();
  // Ends the wait of the request under way now, if any, at once (from any thread); later
  // requests wait as usual.
  void EndWait();

  // How the user is asked for a password: on the connection's own thread unless told otherwise.
  using PasswordAsker = ipp::PasswordAsker;
  void AskPasswordsThrough(PasswordAsker asker) { asker_ = std::move(asker); }
  // Likewise whether to trust a certificate that changed; only the window's connections ask.
  using TrustAsker = std::function<bool(const network::TrustQuestion&)>;
  void AskTrustThrough(TrustAsker asker) { trustAsker_ = std::move(asker); }
  // What this connection's server presents is trusted for, shared by all its connections.
  ServerTrust& Trust() const { return *trust_; }

 private:
  Answer ExchangeOnce(IppMessage request, const char* resource, double answerSeconds, Passwords passwords,
                      int endingsAtStart);
  // Waits `pause` before a read goes again; false when the wait was ended meanwhile.
  bool PauseBeforeAgain(std::chrono::milliseconds pause, int endingsAtStart) const;
  void Connect();
  // Whether credentials may go over the connection as it is: encrypted, or to this machine.
  bool SafeForCredentials() const;
  void Disconnect();
  bool Stale() const;
  void QuickAck();
  ipp_t* RoundTrip(IppMessage& request, const char* resource);
  // The answer to the request numbered `requestId`.
  ipp_t* ReadAnswer(int requestId);
  // After each handshake and before each request: whether the server's certificate is trusted
  // (the window's connections ask the user once about one that is not); false, with the cause,
  // when it is not, and nothing may be sent.
  bool TrustHeld();
  [[noreturn]] void FailTransport();
  void ForgetCredentials();
  // What answering a password challenge takes of the connection.
  http_t* Http() override { return http_; }
  bool Reconnect(bool encrypted) override;
  void AllowAnswer(double seconds) override;
  void AwaitUser() override { Unguard(); }
  // Has the socket shut down at the deadline of the answer now awaited.
  void Guard();
  void Unguard();
  // Whether the wait must end now: ended or past the request's deadline. Marks the request as
  // timed out then.
  bool Overdue();
  bool Ended() const;
  static int OnTimeout(http_t* http, void* self);
  static const char* OnPassword(const char* prompt, http_t* http, const char* method, const char* resource, void* self);

  ServerAddress address_;
  const std::shared_ptr<ServerTrust> trust_ = ServerTrust::Of(address_);
  Deadlines deadlines_;
  Waiter waiter_;
  const std::shared_ptr<SocketDeadlines> socketDeadlines_;
  std::atomic<bool> interrupted_{false};
  std::atomic<int> endings_{0};  // ends of waits asked for so far
  int cancelConnect_ = 0;        // libcups' own cancel mark for a connection being made
  http_t* http_ = nullptr;
  std::string user_;  // the name requests carry: the local user's, or the one a password was given for
  std::shared_ptr<ReadCredentials> credentials_;
  PasswordAsker asker_;
  ExchangeState* exchange_ = nullptr;  // what the request under way has met; its own, made by Exchange
  TrustAsker trustAsker_;
  bool broken_ = false;        // a request found the connection refused or reset, since TakeBroken
  std::atomic<int> guard_{0};  // the socket's deadline, as SocketDeadlines armed it
};

}  // namespace ipp
