#pragma once

#include "platform/ipp/ipp_connection.h"

#include <QDeadlineTimer>
#include <QString>

#include <optional>
#include <set>

namespace ipp {

// What a server's events say must be read again. Printers are named in lower case.
struct Changes {
  std::set<QString> jobs;      // printers whose jobs changed
  std::set<QString> printers;  // printers whose own attributes changed, or which were deleted
  bool everything = false;     // events may have been lost: read every queue again
};

// A subscription to the events of every queue of one server, delivered on request
// (Get-Notifications). Every call may throw network::Failure.
class ServerEvents {
 public:
  // False when the server offers no subscriptions.
  bool Subscribe(IppConnection& server);
  bool Subscribed() const { return id_ != 0; }
  // The changes since the last fetch; none when the server stopped following the subscription
  // and refuses a new one. A subscription the server lost (a restarted server) is made again.
  std::optional<Changes> Fetch(IppConnection& server);
  // Ends the subscription, waiting at most `seconds` for the server.
  void Cancel(IppConnection& server, double seconds);

  // Whether the server holds a fetch until it has events; then fetches may follow each other at
  // once, else they wait between them.
  bool HoldsFetches() const { return holds_ == Holds::Yes; }

 private:
  void Renew(IppConnection& server);

  enum class Holds { Unknown, Yes, No };
  int id_ = 0;
  int next_ = 1;  // the sequence number of the next event
  QDeadlineTimer renewal_;
  Holds holds_ = Holds::Unknown;
};

}  // namespace ipp
