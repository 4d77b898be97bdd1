#pragma once

#include "platform/ipp/event_reading.h"
#include "platform/ipp/ipp_connection.h"

#include <QDeadlineTimer>
#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace ipp {

// The one subscription of this program to the events of every queue of one server, delivered on
// request (Get-Notifications, answered at once). A new subscription is made only once the last
// one is ended or known to be gone. Every call may throw network::Failure: a busy server's
// refusal too, which leaves the subscription as it is.
class ServerEvents {
 public:
  // False when the server offers no subscriptions to this program: none at all, none left, or
  // none without a password.
  bool Subscribe(IppConnection& server);
  bool Subscribed() const { return id_ != 0; }
  // Whether it holds one, may hold one whose answer was lost, or one whose end got no answer.
  bool Holds();
  // The changes since the last fetch; none when the server stopped following the subscription
  // and refuses a new one. A subscription the server lost (a restarted server, numbers that go
  // back) is made again, and everything counts as changed.
  std::optional<Changes> Fetch(IppConnection& server);
  // After the server may have restarted: a subscription it kept over the restart has lost the
  // events of the meantime. It is ended, as Cancel ends one, and another made, and everything counts as
  // changed; none, as for Fetch.
  std::optional<Changes> Restarted(IppConnection& server);
  // Ends the subscription, waiting at most `seconds` for the server. One whose end got no answer
  // (a server that is down) is ended with the next request that ends or makes one, until its
  // lease ends.
  void Cancel(IppConnection& server, double seconds);

 private:
  void Renew(IppConnection& server);
  // Ends this program's subscriptions that the server made but whose answers were lost: one for
  // each, at most.
  void EndLost(IppConnection& server, double seconds);
  std::optional<Changes> Again(IppConnection& server);

  int id_ = 0;
  EventCursor cursor_;
  int made_ = 0;  // subscriptions asked for so far, each with a mark of its own
  // The marks of those whose answers were lost: the server may hold one of each.
  std::vector<QByteArray> lost_;
  // Those whose end got no answer, until their leases end.
  struct Unended {
    int id;
    QDeadlineTimer leaseEnds;
  };
  std::vector<Unended> unended_;
  // Ends them, each tried once now; those that get no answer stay.
  void EndUnended(IppConnection& server, double seconds);
  void Leased(int seconds);
  QDeadlineTimer renewal_, leaseEnds_;
  bool saidForeign_ = false;  // the diagnostics told of events of other subscriptions
};

}  // namespace ipp
