#include "platform/ipp/server_queues.h"

#include "platform/ipp/ipp_groups.h"

#include <QUrl>

#include <algorithm>
#include <iterator>

namespace ipp {
namespace {

constexpr const char* kServiceAttributes[] = {"printer-name", "printer-uri-supported", "operations-supported"};
const QByteArray kPrintService = "/ipp/print";
const QByteArray kSystemService = "/ipp/system";

void AskForServices(ipp_t* request) {
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(kServiceAttributes)), nullptr, kServiceAttributes);
}

// Whether an answer says that the server does not know the operation, as a printer's own service
// answers CUPS-Get-Printers (some as a bad request, for it lacks the printer-uri they need).
bool Unknown(ipp_status_t status) {
  return status == IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED || status == IPP_STATUS_ERROR_BAD_REQUEST;
}

bool NotServed(http_status_t status) {
  return status == HTTP_STATUS_BAD_REQUEST || status == HTTP_STATUS_NOT_FOUND ||
         status == HTTP_STATUS_METHOD_NOT_ALLOWED;
}

QByteArray Encoded(const QByteArray& path) { return QUrl::toPercentEncoding(QString::fromUtf8(path), "/"); }

// The services of an answer that may be a refusal: a server without that service has none.
std::vector<QueuePlace> ServicesIn(const Answer& answer, const QByteArray& path) {
  return answer.Succeeded() ? ServicesOf(answer.message.get(), path) : std::vector<QueuePlace>{};
}

}  // namespace

QueuePlace CupsQueue(const QString& name) { return {name, "/printers/" + name.toUtf8(), {}, false, {}}; }

std::vector<QueuePlace> ServicesOf(ipp_t* answer, const QByteArray& path) {
  std::vector<QueuePlace> services;
  QueuePlace service;
  ForEachGroup(
      answer, IPP_TAG_PRINTER,
      [&](ipp_attribute_t* a) {
        const QLatin1String name(ippGetName(a));
        const ipp_tag_t tag = ippGetValueTag(a);
        if (name == QLatin1String("printer-name") && (tag == IPP_TAG_NAME || tag == IPP_TAG_NAMELANG)) {
          service.name = QString::fromUtf8(ippGetString(a, 0, nullptr));
        } else if (name == QLatin1String("printer-uri-supported") && tag == IPP_TAG_URI) {
          // The printer names itself by its own host name, which need not be the one it is reached by.
          service.path = QUrl(QString::fromUtf8(ippGetString(a, 0, nullptr))).path().toUtf8();
        } else if (name == QLatin1String("operations-supported") && tag == IPP_TAG_ENUM) {
          for (int i = 0; i < ippGetCount(a); ++i) service.offered.insert(ippGetInteger(a, i));
        }
      },
      [&] {
        if (service.path.isEmpty()) service.path = path;
        if (!service.name.isEmpty() && service.path.startsWith('/')) {
          service.own = true;
          service.resource = Encoded(service.path);
          services.push_back(std::move(service));
        }
        service = {};
      });
  return services;
}

std::optional<ServerKind> ServerQueues::Kind() {
  std::unique_lock lock(mutex_);
  return kind_;
}

std::optional<std::vector<QString>> ServerQueues::CupsNames(IppConnection& server, Passwords passwords) {
  IppMessage request = server.NewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
  Answer answer;
  try {
    answer = server.Exchange(std::move(request), "/", 0, passwords);
  } catch (const HttpRefusal& refusal) {
    // A printer that serves IPP only at its own services may refuse "/" over HTTP instead.
    if (NotServed(refusal.Status())) return std::nullopt;
    throw;
  }
  if (Unknown(answer.status)) return std::nullopt;
  std::vector<QString> names;
  // CUPS answers "not found" while it has no queue.
  if (answer.status == IPP_STATUS_ERROR_NOT_FOUND) return names;
  if (!answer.Succeeded()) throw network::Failure(answer.text);
  for (ipp_attribute_t* a = ippFindAttribute(answer.message.get(), "printer-name", IPP_TAG_NAME); a;
       a = ippFindNextAttribute(answer.message.get(), "printer-name", IPP_TAG_NAME))
    names.push_back(QString::fromUtf8(ippGetString(a, 0, nullptr)));
  return names;
}

std::vector<QueuePlace> ServerQueues::Discover(IppConnection& server, Passwords passwords) {
  IppMessage printer = server.NewRequestAt(IPP_OP_GET_PRINTER_ATTRIBUTES, server.UriOf(kPrintService));
  AskForServices(printer.get());
  std::vector<QueuePlace> found = ServicesIn(
      server.Exchange(std::move(printer), kPrintService.constData(), 0, passwords), kPrintService);
  IppMessage system = server.NewRequest(IPP_OP_GET_PRINTERS);
  ippAddString(system.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "system-uri", nullptr,
               server.UriOf(kSystemService).c_str());
  AskForServices(system.get());
  // A printer application's default printer stands at /ipp/print as well as under its own path.
  for (QueuePlace& listed :
       ServicesIn(server.Exchange(std::move(system), kSystemService.constData(), 0, passwords), {}))
    if (std::none_of(found.begin(), found.end(),
                     [&](const QueuePlace& p) { return p.name.compare(listed.name, Qt::CaseInsensitive) == 0; }))
      found.push_back(std::move(listed));
  std::unique_lock lock(mutex_);
  services_ = found;
  return found;
}

std::optional<QueuePlace> ServerQueues::Known(const QString& printer) {
  std::unique_lock lock(mutex_);
  for (const QueuePlace& service : services_)
    if (service.name.compare(printer, Qt::CaseInsensitive) == 0) return service;
  return std::nullopt;
}

std::vector<QString> ServerQueues::Names(IppConnection& server, Passwords passwords) {
  if (Kind() != ServerKind::Printers) {
    std::optional<std::vector<QString>> names = CupsNames(server, passwords);
    std::unique_lock lock(mutex_);
    if (names) kind_ = ServerKind::Cups;
    if (kind_ == ServerKind::Cups) return names.value_or(std::vector<QString>{});
    kind_ = ServerKind::Printers;
  }
  std::vector<QString> names;
  for (const QueuePlace& service : Discover(server, passwords)) names.push_back(service.name);
  return names;
}

QueuePlace ServerQueues::Find(IppConnection& server, const QString& printer) {
  if (!Kind()) Names(server);
  if (Kind() == ServerKind::Cups) return CupsQueue(printer);
  if (auto known = Known(printer)) return std::move(*known);
  // A printer application may have been given a new printer since.
  Discover(server);
  if (auto known = Known(printer)) return std::move(*known);
  throw network::Failure(QStringLiteral("The print server %1 has no printer %2.").arg(server.Address().tree, printer));
}

}  // namespace ipp
