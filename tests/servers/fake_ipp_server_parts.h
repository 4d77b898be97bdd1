#pragma once

// What the parts of the fake print server share: its connections (fake_ipp_wire.cpp), its printers
// with their jobs (fake_ipp_printers.cpp) and its subscriptions with their events
// (fake_ipp_events.cpp), and the IPP messages as bytes. Only those files include this.

#include "tests/servers/fake_ipp_server.h"

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

using Clock = std::chrono::steady_clock;

// As many events as CUPS keeps of a subscription by default: older ones are dropped.
constexpr std::size_t kKeptEvents = 100;

namespace fake_ipp {

// What is still to be sent is a row of byte strings, and then filler bytes.
struct Client {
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
  std::shared_ptr<const std::string> fill;  // what the filler bytes are, over and over: zero bytes when none
  Clock::duration pace{};                   // between bytes, when the answers are paced
  Clock::time_point next;
  bool closeWhenSent = false;
  bool closed = false;
  std::string endless;  // what follows the answer now and then, for ever (none when empty)
  std::vector<std::pair<std::string, std::string>> held;  // requests not answered yet: head, body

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

struct Printer {
  std::string name;
  std::vector<int> jobs;
  std::shared_ptr<const std::string> answer;  // to Get-Jobs, made of `jobs` until they change
};

struct Subscription {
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

struct Site {
  int port = 0;
  std::vector<Printer> printers;
  std::map<int, Subscription> subscriptions;
  int nextSubscription = 1;
  int nextJob = 1;
  std::size_t rootAnswers = 0;  // to Get-Jobs of its root
  std::vector<Clock::time_point> times;
  bool asked = false;  // something, answered or not

  std::string PrinterUri(const Printer& printer) const {
    return "ipp://fake-host:" + std::to_string(port) + "/printers/" + printer.name;
  }
  Printer* Find(const std::string& name);
  // The printer a request names by its printer-uri: a CUPS queue by its name; any other resource
  // is the first printer's own service. None when no queue has that name.
  Printer* PrinterOf(ipp_t* request);
};

}  // namespace fake_ipp

// Writes a message as IPP bytes.
std::string Bytes(ipp_t* message);
int IntegerIn(ipp_t* message, const char* name, int otherwise);
// An answer to Get-Jobs with the jobs that `jobs` adds, as bytes but for its request's number.
std::shared_ptr<const std::string> JobsAnswer(const std::function<void(ipp_t*)>& jobs,
                                              ipp_status_t status = IPP_STATUS_OK);

}  // namespace testing_support
