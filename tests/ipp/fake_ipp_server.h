#pragma once

#include <cups/cups.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A print server written for the tests, with one printer, P1, that misbehaves on purpose. It
// answers every request the program makes, its watcher's too: subscriptions are refused (the
// watcher reads on demand then), the printer's attributes are P1's, commands succeed, and the
// answer to Get-Jobs is the misbehaviour's. It serves on its own thread, on loopback or another
// address of this machine, and stops when the object goes.
class FakeIppServer {
 public:
  // How the answers travel.
  enum class Wire {
    Whole,               // as they should
    Truncated,           // the answer to Get-Jobs stops halfway, and the connection closes
    OneBytePerSecond,    // the answer to Get-Jobs comes one byte a second
    Oversized,           // the answer to Get-Jobs is longer than any print server's (80 MiB)
    AlwaysUnauthorized,  // every request is refused with a request for a password, for ever
  };
  struct Behaviour {
    Wire wire = Wire::Whole;
    // Adds the job groups of the answer to Get-Jobs.
    std::function<void(ipp_t* answer)> jobs;
    // A printer's own service, which refuses a request to "/" over HTTP ("404 Not Found") and
    // answers at its own resources.
    bool refusesRoot = false;
    // Refuses subscriptions over HTTP ("400 Bad Request") rather than with an IPP status.
    bool refusesEventsOverHttp = false;
  };

  // When it begins to misbehave: at once, or when told to. Until then it answers as a sound server
  // whose P1 holds three jobs.
  enum class From { Start, Told };

  explicit FakeIppServer(Behaviour behaviour, From from = From::Start, const char* host = "127.0.0.1");
  ~FakeIppServer();
  FakeIppServer(const FakeIppServer&) = delete;
  FakeIppServer& operator=(const FakeIppServer&) = delete;

  int Port() const { return port_; }
  void Misbehave() { misbehaving_ = true; }
  // The head (request line and header fields) of every request received, in order.
  std::vector<std::string> Heads() const;
  // Every IPP request received, in order: its operation, and the job-id and job-priority it
  // carries ("Set-Job-Attributes job-id=3 job-priority=51").
  std::vector<std::string> Requests() const;

 private:
  struct Client;
  void Serve();
  void Take(Client& client);
  void Answer(Client& client, const std::string& head, const std::string& body);
  void Send(Client& client);

  Behaviour behaviour_;
  std::atomic<bool> misbehaving_;
  // The answers to Get-Jobs, made once: the misbehaviour's and the sound server's.
  std::shared_ptr<const std::string> jobs_, soundJobs_;
  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> heads_, requests_;
  std::atomic<bool> stopping_{false};
  std::thread server_;
};

// Adds one job group to a Get-Jobs answer: the attributes of a held job, with these values.
void AddJob(ipp_t* answer, int id, const char* name = "Report", const char* owner = "alice", int state = 4);

}  // namespace testing_support
