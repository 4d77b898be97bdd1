#include "platform/ipp/server_events.h"

#include "platform/ipp/ipp_groups.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRandomGenerator>


#include <algorithm>
#include <iterator>
#include <limits>

namespace ipp {
namespace {

// The events after which a watched queue must be read again.
constexpr const char* kEvents[] = {"job-created",           "job-state-changed",      "job-config-changed",
                                   "job-completed",
                                   "job-progress",  // a printing job's pages, as its printer tells them
                                   "printer-state-changed", "printer-config-changed", "printer-deleted"};
constexpr int kLeaseSeconds = 3600;

bool NoSubscriptions(ipp_status_t status) {
  return status == IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED || status == IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES ||
         status == IPP_STATUS_ERROR_NOT_POSSIBLE || status == IPP_STATUS_ERROR_FORBIDDEN ||
         status == IPP_STATUS_ERROR_NOT_AUTHORIZED || status == IPP_STATUS_ERROR_BAD_REQUEST ||
         status == IPP_STATUS_ERROR_TOO_MANY_SUBSCRIPTIONS;
}

// A server that says it is too busy now is asked again later, with the same subscription.
bool Busy(ipp_status_t status) {
  return status == IPP_STATUS_ERROR_BUSY || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
         status == IPP_STATUS_ERROR_INTERNAL || status == IPP_STATUS_ERROR_TEMPORARY;
}

int Integer(ipp_t* message, const char* name, int otherwise) {
  ipp_attribute_t* attribute = ippFindAttribute(message, name, IPP_TAG_INTEGER);
  return attribute ? ippGetInteger(attribute, 0) : otherwise;
}

Q_LOGGING_CATEGORY(EventsLog, "spoolwarden.ipp", QtFatalMsg)

// At most so many subscriptions whose answers were lost are looked for: a server that loses every
// answer is not asked after each of them.
constexpr std::size_t kLostKept = 4;

// What this run of the program writes into its subscriptions (notify-user-data), with the number
// of the subscription asked for, so that one whose answer was lost can be found again among the
// server's, and no other taken for it.
const QByteArray& RunMark() {
  static const QByteArray mark = "spoolwarden " + QByteArray::number(QCoreApplication::applicationPid()) + " " +
                                 QByteArray::number(QRandomGenerator::global()->generate64(), 16) + " ";
  return mark;
}

}  // namespace

void ServerEvents::EndLost(IppConnection& server, double seconds) {
  if (lost_.empty()) return;
  // Looked for once: a server that cannot say leaves them to their leases.
  std::vector<QByteArray> lost = std::exchange(lost_, {});
  IppMessage request = server.NewServerRequest(IPP_OP_GET_SUBSCRIPTIONS);
  ippAddBoolean(request.get(), IPP_TAG_OPERATION, "my-subscriptions", 1);
  const char* const wanted[] = {"notify-subscription-id", "notify-user-data"};
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
  const Answer answer = server.Exchange(std::move(request), "/", seconds);
  if (!answer.Succeeded()) return;
  std::vector<int> ours;
  int id = 0, ofThisRun = 0;
  QByteArray mark;
  ForEachGroup(
      answer.message.get(), IPP_TAG_SUBSCRIPTION,
      [&](ipp_attribute_t* attribute) {
        const QLatin1String name(ippGetName(attribute));
        if (name == QLatin1String("notify-subscription-id")) {
          id = IntegerOf(attribute).value_or(0);
        } else if (name == QLatin1String("notify-user-data") && ippGetValueTag(attribute) == IPP_TAG_STRING) {
          int length = 0;
          const void* data = ippGetOctetString(attribute, 0, &length);
          mark = QByteArray(static_cast<const char*>(data), length);
        }
      },
      [&] {
        if (mark.startsWith(RunMark())) ++ofThisRun;
        const auto found = std::find(lost.begin(), lost.end(), mark);
        if (found != lost.end() && id > 0 && id != id_) {
          ours.push_back(id);
          lost.erase(found);  // one for each lost answer, however many the server lists
        }
        id = 0;
        mark.clear();
      });
  if (ofThisRun > made_)
    qCInfo(EventsLog).noquote() << QStringLiteral("The print server %1 lists %2 subscriptions of this run of the "
                                                  "program, which asked for %3: it is not trusted with them, and "
                                                  "only %4 of them are ended.")
                                       .arg(server.Address().tree)
                                       .arg(ofThisRun)
                                       .arg(made_)
                                       .arg(ours.size());
  for (const int lostId : ours) {
    IppMessage cancel = server.NewServerRequest(IPP_OP_CANCEL_SUBSCRIPTION);
    ippAddInteger(cancel.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", lostId);
    server.Exchange(std::move(cancel), "/", seconds);
  }
}

bool ServerEvents::Subscribe(IppConnection& server) {
  id_ = 0;
  // One whose answer or end was lost is ended first: the server has at most one of this program's.
  EndUnended(server, 0);
  EndLost(server, 0);
  IppMessage request = server.NewServerRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS);
  const QByteArray mark = RunMark() + QByteArray::number(++made_);
  ippAddOctetString(request.get(), IPP_TAG_SUBSCRIPTION, "notify-user-data", mark.constData(),
                    static_cast<int>(mark.size()));
  ippAddString(request.get(), IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr, "ippget");
  ippAddStrings(request.get(), IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events",
                static_cast<int>(std::size(kEvents)), nullptr, kEvents);
  ippAddInteger(request.get(), IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", kLeaseSeconds);
  Answer answer;
  try {
    answer = server.Exchange(std::move(request), "/");
  } catch (const HttpRefusal&) {
    return false;  // refused before IPP: a server that knows no subscriptions, or forbids them
  } catch (const PasswordFailure&) {
    // Subscriptions only for a password, which a watcher never asks: its queues are read instead,
    // and what else the server wants a password for fails where it is asked.
    return false;
  } catch (const TransportFailure&) {
    // The server may have made it.
    lost_.push_back(mark);
    if (lost_.size() > kLostKept) lost_.erase(lost_.begin());
    throw;
  }
  if (Busy(answer.status)) throw network::Failure(answer.text);
  if (NoSubscriptions(answer.status)) return false;
  if (!answer.Succeeded()) throw network::Failure(answer.text);
  const int id = Integer(answer.message.get(), "notify-subscription-id", 0);
  if (id <= 0) return false;
  id_ = id;
  cursor_ = {1, id};
  Leased(Integer(answer.message.get(), "notify-lease-duration", kLeaseSeconds));
  return true;
}

void ServerEvents::Renew(IppConnection& server) {
  IppMessage request = server.NewServerRequest(IPP_OP_RENEW_SUBSCRIPTION);
  ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", id_);
  ippAddInteger(request.get(), IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", kLeaseSeconds);
  const Answer answer = server.Exchange(std::move(request), "/");
  Leased(answer.Succeeded() ? Integer(answer.message.get(), "notify-lease-duration", kLeaseSeconds) : kLeaseSeconds);
}

// Renewed halfway through; a lease of 0 never ends.
void ServerEvents::Leased(int seconds) {
  renewal_ = seconds > 0 ? QDeadlineTimer(qint64{seconds} * 500) : QDeadlineTimer(QDeadlineTimer::Forever);
  leaseEnds_ = seconds > 0 ? QDeadlineTimer(qint64{seconds} * 1000) : QDeadlineTimer(QDeadlineTimer::Forever);
}

std::optional<Changes> ServerEvents::Again(IppConnection& server) {
  if (!Subscribe(server)) return std::nullopt;
  Changes changes;
  changes.everything = true;
  return changes;
}

std::optional<Changes> ServerEvents::Fetch(IppConnection& server) {
  if (renewal_.hasExpired()) Renew(server);
  IppMessage request = server.NewServerRequest(IPP_OP_GET_NOTIFICATIONS);
  ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids", id_);
  ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers",
                static_cast<int>(std::clamp<qint64>(cursor_.next, 1, std::numeric_limits<int>::max())));
  // The watcher asks once for each update pass, just before it: an answer at once is wanted.
  ippAddBoolean(request.get(), IPP_TAG_OPERATION, "notify-wait", 0);
  const Answer answer = server.Exchange(std::move(request), "/");
  if (Busy(answer.status)) throw network::Failure(answer.text);
  if (!answer.Succeeded()) {
    // Gone, as after a restart of the server: events were lost meanwhile. One the server may
    // still hold is ended first.
    if (answer.status == IPP_STATUS_ERROR_NOT_FOUND) id_ = 0;
    else Cancel(server, 0);
    return Again(server);
  }
  const EventsRead read = ReadEvents(answer.message.get(), cursor_);
  if (read.foreign && !saidForeign_) {
    saidForeign_ = true;
    qCInfo(EventsLog).noquote() << QStringLiteral("The print server %1 sends events of another subscription than "
                                                  "this program's; they are passed over.")
                                       .arg(server.Address().tree);
  }
  if (read.lost) {
    // The server lost the subscription's state: it is ended before another is made.
    Cancel(server, 0);
    return Again(server);
  }
  return read.changes;
}

bool ServerEvents::Holds() {
  std::erase_if(unended_, [](const Unended& subscription) { return subscription.leaseEnds.hasExpired(); });
  return id_ != 0 || !lost_.empty() || !unended_.empty();
}

void ServerEvents::EndUnended(IppConnection& server, double seconds) {
  for (auto subscription = unended_.begin(); subscription != unended_.end();) {
    IppMessage request = server.NewServerRequest(IPP_OP_CANCEL_SUBSCRIPTION);
    ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", subscription->id);
    try {
      server.Exchange(std::move(request), "/", seconds);
    } catch (const PasswordFailure&) {
      // Refused, and so answered: asking again would change nothing.
    } catch (const HttpRefusal&) {
    }
    subscription = unended_.erase(subscription);  // the server answered, whatever it said
  }
}

std::optional<Changes> ServerEvents::Restarted(IppConnection& server) {
  Cancel(server, 0);
  return Again(server);
}

// Tried once, whatever the server answers; one that got no answer stays for the next try.
void ServerEvents::Cancel(IppConnection& server, double seconds) {
  if (const int id = std::exchange(id_, 0)) unended_.push_back({id, leaseEnds_});
  EndUnended(server, seconds);
  EndLost(server, seconds);
}

}  // namespace ipp
