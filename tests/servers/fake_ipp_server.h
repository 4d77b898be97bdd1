#pragma once

#include "tests/servers/loopback_server.h"

#include <cups/cups.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

// The parts of a fake print server, known only to its own files.
namespace fake_ipp {
struct Client;
struct Printer;
struct Site;
}  // namespace fake_ipp

// A print server written for the tests, that misbehaves on purpose. Each of its ports is one print
// server; the usual one has one port and one printer, P1, with three held jobs. It answers every
// request the program makes, its watcher's too: the printers' attributes, their jobs, commands
// (which succeed), and, when asked for, subscriptions to its events (pulled with
// Get-Notifications, renewed, cancelled), with an event for each job the test adds or removes.
// It names itself "fake-host" in the URIs of its events, as a server names itself by its own host
// name. It serves on its own thread, on loopback or another address of this machine, and stops
// when the object goes.
class FakeIppServer : public LoopbackServer {
 public:
  // How the answers travel.
  enum class Wire {
    Whole,               // as they should
    Truncated,           // the answer to Get-Jobs stops halfway, and the connection closes
    OneBytePerSecond,    // the answer to Get-Jobs comes one byte a second
    Trickle,             // every answer comes one byte per 100 ms, under a Content-Length of 1 MiB more
    Oversized,           // the answer to Get-Jobs is longer than any print server's (80 MiB)
    AlwaysUnauthorized,  // every request is refused with a request for a password, for ever
    ResetAfterAccept,    // every connection is reset as soon as it is taken, a kept one at its next request
    Endless,             // every answer is chunked and never ends: the whole answer, then empty bytes for ever
    BytesPastAnswer,     // the answer to Get-Jobs is followed by another, of job 999 "INJECTED", numbered as the next
    EndlessContinue,     // every request is answered "100 Continue", again and again, and never more
    OtherVersion,        // every answer is server-error-version-not-supported, without a message
    ManyNames,           // the answer to Get-Jobs holds 200,000 attributes of different names (4 MB)
    UntilAllAsked,       // no answer comes until each server of the site has been asked something:
                         // a server asked alone, while the others wait their turn, never hears back
    // Every request is answered with a header without end (a Cancel-Subscription is done first):
    HeaderFlood,        // short lines, one after another, as fast as they are taken
    EndlessHeaderLine,  // a line that goes on without end
    RefusalFlood,       // a request for a password, then short lines
  };
  // How the event side misbehaves.
  enum class Events {
    Sound,
    ResetFetch,        // the connection of each Get-Notifications is reset instead of answered
    NoInterval,        // event answers without notify-get-interval
    ZeroInterval,      // with notify-get-interval 0
    AbsurdInterval,    // with notify-get-interval 2147483647
    NegativeInterval,  // with notify-get-interval -1
    BusySubscribing,   // Create-Printer-Subscriptions answers server-error-busy
    BusyFetching,      // Get-Notifications answers server-error-busy
    LargestNumber,     // a subscription's events are numbered from 2147483647 on, wrapping round
    NumbersGoBack,     // numbering starts again at 1 after each answer that brought events
    NumbersRepeat,     // each answer brings the last event already delivered once more
    Stop,              // no event is made any more, whatever changes
    Flood,             // each Get-Notifications finds 1,000 new events
    SilentToCancel,    // Cancel-Subscription ends the subscription but is never answered
    ForeignEvents,     // each Get-Notifications brings two events of another subscription, numbered 1 and 2
    ClaimsMany,        // the first Create-Printer-Subscriptions is made but reset, and Get-Subscriptions
                       // lists 5,000 more with that subscription's notify-user-data
  };
  struct Behaviour {
    Wire wire = Wire::Whole;
    // Adds the job groups of the answer to Get-Jobs, in place of the jobs the server holds.
    std::function<void(ipp_t* answer)> jobs;
    // A printer's own service, which refuses a request to "/" over HTTP ("404 Not Found") and
    // answers at its own resources.
    bool refusesRoot = false;
    // Refuses subscriptions over HTTP ("400 Bad Request") rather than with an IPP status.
    bool refusesEventsOverHttp = false;
    // Offers subscriptions; else refuses them in IPP (the watcher reads on demand then).
    bool subscriptions = false;
    Events events = Events::Sound;
    // What the printers say of themselves (printer-info).
    std::string printerInfo = "The fake printer";
    // What its printers want before they print (their auth-info-required): when any, every job
    // is held for authentication. A printer that wants "negotiate", a Kerberos ticket, has
    // CUPS-Authenticate-Job answered "401 Unauthorized" with WWW-Authenticate: Negotiate, as
    // CUPS asks for the ticket.
    std::vector<std::string> authInfoRequired = {};
    // Answers Get-Jobs of its root ("/") as CUPS does, with the jobs of all its printers, each
    // naming its printer by job-printer-uri; the first answers take these statuses, one after
    // another, and then it answers them sound. Otherwise its root is its first printer's service.
    bool rootAsCups = false;
    std::vector<ipp_status_t> rootStatuses = {};
    // Asks for a password (Basic) for every request, reading included, that does not carry this
    // one, of any user, as CUPS does under a policy of "AuthType Basic" everywhere.
    std::string password = {};
    // The header of its answers to Get-Jobs has lines of so many bytes more, before its end.
    std::size_t longerHeader = 0;
  };

  // When it begins to misbehave: at once, or when told to. Until then it answers as a sound server.
  enum class From { Start, Told };

  // The shape of a site: `servers` ports, each with `queues` printers (Q1, Q2, ...; P1 when there
  // is one) of `jobs` held jobs each.
  struct Shape {
    int servers = 1;
    int queues = 1;
    int jobs = 3;
  };

  // On `host`, at `port` (a free one when 0).
  explicit FakeIppServer(Behaviour behaviour, From from = From::Start, const char* host = "127.0.0.1", int port = 0);
  FakeIppServer(Shape shape, Behaviour behaviour, const char* host = "127.0.0.1", int port = 0);
  ~FakeIppServer() override;

  void Misbehave() { misbehaving_ = true; }
  // Answers as a sound server again, as one back from an outage (it keeps its subscriptions).
  void Behave() { misbehaving_ = false; }

  // The head (request line and header fields) of every request received, in order.
  std::vector<std::string> Heads() const;
  // Every IPP request received, in order: its operation, and the job-id and job-priority it
  // carries ("Set-Job-Attributes job-id=3 job-priority=51").
  std::vector<std::string> Requests() const;
  // When each request of the server at `server` (the index of its port) came, in order.
  std::vector<std::chrono::steady_clock::time_point> RequestTimes(int server = 0) const;
  // The subscriptions of that server neither cancelled nor past their lease.
  int LiveSubscriptions(int server = 0) const;
  // How many subscriptions that server has made so far.
  int SubscriptionsMade(int server = 0) const;

  // Changes the jobs of a printer (by index) of a server, as another user would: each makes an
  // event. AddJob gives the new job's id; a job removed ends in `endState` (its job-completed
  // event says so).
  int AddJob(int queue = 0, int server = 0);
  void RemoveJob(int id, int queue = 0, int server = 0, int endState = IPP_JSTATE_COMPLETED);

  // The name of a printer, by index: "P1" on a server of one, else "Q1", "Q2", ...
  std::string QueueName(int queue) const;

 private:
  using Client = fake_ipp::Client;
  using Printer = fake_ipp::Printer;
  using Site = fake_ipp::Site;
  // What becomes of a request: its answer is sent, its connection is reset, or nothing comes.
  enum class Reply { Send, Reset, None };

  // Connections and requests (fake_ipp_server.cpp).
  void Serve() override;
  void Take(Client& client);
  void Answer(Client& client, const std::string& head, const std::string& body);

  // How the answers travel, and the faults of the wire (fake_ipp_wire.cpp).
  bool ResetsConnections() const;
  // Answers a request from its head alone, or by a fault whatever it asks; false when it goes on.
  bool AnswerByHead(Client& client, const std::string& head, Wire wire);
  bool AnswerAtFault(Client& client, ipp_t* request, Wire wire);
  void AnswerJobs(Client& client, ipp_t* request, bool misbehaving);
  void SendAnswer(Client& client, const std::string& bytes, Wire wire, int id);
  void SendEndless(Client& client, const std::string& bytes);
  void SendEndlessHeader(Client& client, Wire wire);
  void Send(Client& client);
  // With UntilAllAsked: holds the request back unless every server has been asked; false when
  // it is answered now.
  bool HoldBack(Client& client, const std::string& head, const std::string& body);
  void AnswerHeld(std::vector<std::unique_ptr<Client>>& clients);

  // The printers and their jobs (fake_ipp_printers.cpp).
  void AnswerPrinters(std::size_t site, ipp_t* request, ipp_t* answer);
  // The answer to Get-Jobs of the printer the request names, or of the server's root when it
  // answers that as CUPS does; none when there is no such printer.
  std::shared_ptr<const std::string> HeldJobs(std::size_t site, ipp_t* request);
  std::shared_ptr<const std::string> RootJobs(Site& site);

  // Subscriptions and their events (fake_ipp_events.cpp).
  Reply AnswerEvents(std::size_t site, ipp_t* request, ipp_t* answer, bool misbehaving);
  void Notify(Site& site, const Printer& printer, const char* event, int job, int jobState = 0);

  Behaviour behaviour_;
  std::atomic<bool> misbehaving_;
  // The answer to Get-Jobs when `jobs` is given, made once: a large answer costs its memory once.
  std::shared_ptr<const std::string> jobs_;
  mutable std::mutex mutex_;  // what follows
  std::vector<std::unique_ptr<Site>> sites_;
  std::vector<std::string> heads_, requests_;
  bool allAsked_ = false;  // the serving thread's
};

// Many print servers in one object, each on a port of its own, for a site's benchmark:
//   FakeIppServer::Behaviour subscribing;
//   subscribing.subscriptions = true;
//   FakeSite site({100, 20, 100}, subscribing);
// serves 100 print servers (site.Ports()), each with the printers Q1 to Q20 of 100 held jobs each,
// with subscriptions. site.AddJob(queue, server) and site.RemoveJob(id, queue, server) change a
// queue as another user would, with its events; site.RequestTimes(server) tells what the program
// asked. It costs a thread, a socket per port and connection, and each queue's answer to Get-Jobs
// made once after each change (some 20 KiB per queue of 100 jobs): the site above, read whole
// once (2,000 Get-Jobs, 200,000 jobs), takes about 2 s and 50 MiB, the program's side included.
using FakeSite = FakeIppServer;

// Adds one job group to a Get-Jobs answer: the attributes of a held job, with these values.
void AddJob(ipp_t* answer, int id, const char* name = "Report", const char* owner = "alice", int state = 4);

}  // namespace testing_support
