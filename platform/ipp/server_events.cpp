#include "platform/ipp/server_events.h"

#include "platform/ipp/ipp_groups.h"

#include <QUrl>

#include <algorithm>
#include <iterator>

namespace ipp {
namespace {

// The events after which a watched queue must be read again.
constexpr const char* kEvents[] = {
    "job-created",           "job-state-changed",      "job-config-changed", "job-completed",
    "printer-state-changed", "printer-config-changed", "printer-deleted"};
constexpr int kLeaseSeconds = 3600;
// A server that holds a fetch until it has events is asked again after this long without any.
constexpr double kHeldFetchSeconds = 10;

bool NoSubscriptions(ipp_status_t status) {
  return status == IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED || status == IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES ||
         status == IPP_STATUS_ERROR_NOT_POSSIBLE || status == IPP_STATUS_ERROR_FORBIDDEN ||
         status == IPP_STATUS_ERROR_NOT_AUTHORIZED || status == IPP_STATUS_ERROR_BAD_REQUEST ||
         status == IPP_STATUS_ERROR_TOO_MANY_SUBSCRIPTIONS;
}

int Integer(ipp_t* message, const char* name, int otherwise) {
  ipp_attribute_t* attribute = ippFindAttribute(message, name, IPP_TAG_INTEGER);
  return attribute ? ippGetInteger(attribute, 0) : otherwise;
}

// The printer an event is about, by the path of its URI: the server names itself by its own host
// name there, which need not be the one it was reached by.
QString PrinterOf(const char* uri) {
  const QString path = QUrl(QString::fromUtf8(uri)).path();
  return path.section(QLatin1Char('/'), -1).toLower();
}

void Note(Changes& changes, const QString& event, const QString& printer) {
  if (printer.isEmpty()) return;
  if (event.startsWith(QLatin1String("job-"))) changes.jobs.insert(printer);
  else changes.printers.insert(printer);
}

}  // namespace

bool ServerEvents::Subscribe(IppConnection& server) {
  id_ = 0;
  IppMessage request = server.NewServerRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS);
  ippAddString(request.get(), IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr, "ippget");
  ippAddStrings(request.get(), IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events",
                static_cast<int>(std::size(kEvents)), nullptr, kEvents);
  ippAddInteger(request.get(), IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", kLeaseSeconds);
  Answer answer;
  try {
    answer = server.Exchange(std::move(request), "/");
  } catch (const HttpRefusal&) {
    return false;  // refused before IPP: a server that knows no subscriptions
  }
  if (NoSubscriptions(answer.status)) return false;
  if (!answer.Succeeded()) throw network::Failure(answer.text);
  const int id = Integer(answer.message.get(), "notify-subscription-id", 0);
  if (id <= 0) return false;
  id_ = id;
  next_ = 1;
  const int lease = Integer(answer.message.get(), "notify-lease-duration", kLeaseSeconds);
  // Renewed halfway through; a lease of 0 never ends.
  renewal_ = lease > 0 ? QDeadlineTimer(qint64{lease} * 500) : QDeadlineTimer(QDeadlineTimer::Forever);
  return true;
}

void ServerEvents::Renew(IppConnection& server) {
  IppMessage request = server.NewServerRequest(IPP_OP_RENEW_SUBSCRIPTION);
  ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", id_);
  ippAddInteger(request.get(), IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", kLeaseSeconds);
  const Answer answer = server.Exchange(std::move(request), "/");
  const int lease = answer.Succeeded() ? Integer(answer.message.get(), "notify-lease-duration", kLeaseSeconds)
                                       : kLeaseSeconds;
  renewal_ = lease > 0 ? QDeadlineTimer(qint64{lease} * 500) : QDeadlineTimer(QDeadlineTimer::Forever);
}

std::optional<Changes> ServerEvents::Fetch(IppConnection& server) {
  if (renewal_.hasExpired()) Renew(server);
  IppMessage request = server.NewServerRequest(IPP_OP_GET_NOTIFICATIONS);
  ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids", id_);
  ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers", next_);
  // Until the server has shown whether it holds a fetch, it is asked to, within the usual bound.
  const bool wait = holds_ != Holds::No;
  ippAddBoolean(request.get(), IPP_TAG_OPERATION, "notify-wait", wait);
  Answer answer;
  try {
    answer = server.Exchange(std::move(request), "/", holds_ == Holds::Yes ? kHeldFetchSeconds : 0);
  } catch (const HttpRefusal&) {
    throw;  // an answer, if a refusal: no fetch held
  } catch (const TransportFailure&) {
    if (!wait) throw;
    // A server that kept the fetch past its bound holds fetches, or has hung: a request it
    // answers at once tells which, within the usual bound.
    server.Ping();
    holds_ = Holds::Yes;
    return Changes{};
  }
  if (!answer.Succeeded()) {
    // Gone, as after a restart of the server: events were lost meanwhile.
    if (!Subscribe(server)) return std::nullopt;
    Changes changes;
    changes.everything = true;
    return changes;
  }
  // A server that answers at once says when to ask again.
  if (holds_ == Holds::Unknown)
    holds_ = ippFindAttribute(answer.message.get(), "notify-get-interval", IPP_TAG_INTEGER) ? Holds::No : Holds::Yes;

  Changes changes;
  int sequence = 0;
  QString event, printer;
  bool first = true;
  ForEachGroup(
      answer.message.get(), IPP_TAG_EVENT_NOTIFICATION,
      [&](ipp_attribute_t* attribute) {
        const QLatin1String name(ippGetName(attribute));
        if (name == QLatin1String("notify-sequence-number")) sequence = ippGetInteger(attribute, 0);
        else if (name == QLatin1String("notify-subscribed-event")) event = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
        else if (name == QLatin1String("notify-printer-uri")) printer = PrinterOf(ippGetString(attribute, 0, nullptr));
      },
      [&] {
        // The server keeps a limited number of events: a gap before the first means some were dropped.
        if (first && sequence > next_) changes.everything = true;
        first = false;
        if (sequence >= next_) {
          Note(changes, event, printer);
          next_ = sequence + 1;
        }
        sequence = 0;
        event.clear();
        printer.clear();
      });
  return changes;
}

void ServerEvents::Cancel(IppConnection& server, double seconds) {
  if (!id_) return;
  IppMessage request = server.NewServerRequest(IPP_OP_CANCEL_SUBSCRIPTION);
  ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", id_);
  id_ = 0;
  server.Exchange(std::move(request), "/", seconds);
}

}  // namespace ipp
