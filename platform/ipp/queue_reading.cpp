#include "platform/ipp/queue_reading.h"

#include "platform/ipp/job_reading.h"
#include "platform/network/nds_path.h"
#include "text/safe_text.h"
#include "text/shown_text.h"

namespace ipp {
namespace {

constexpr const char* kPrinterAttributes[] = {
    "printer-name",          "printer-info",          "printer-state",             "printer-is-accepting-jobs",
    "printer-state-reasons", "printer-state-message", "printer-alert-description", "marker-names",
    "marker-levels",         "marker-low-levels"};
// A printer sends a few reasons and supplies; what goes beyond is not kept.
constexpr int kMostValues = 32;

QString Text(ipp_t* message, const char* name) {
  ipp_attribute_t* attribute = ippFindAttribute(message, name, IPP_TAG_ZERO);
  return QString::fromUtf8(attribute ? ippGetString(attribute, 0, nullptr) : "");
}

// The texts of an attribute of text, name or keyword values (each one line at the longest, safe to
// show: they are only shown); a value of another type counts as not sent.
QStringList Texts(ipp_t* message, const char* name) {
  QStringList texts;
  ipp_attribute_t* attribute = ippFindAttribute(message, name, IPP_TAG_ZERO);
  const int count = std::min(attribute ? ippGetCount(attribute) : 0, kMostValues);
  for (int at = 0; at < count; ++at)
    if (const char* text = ippGetString(attribute, at, nullptr)) texts << text::ShownLine(text::SafeText(QString::fromUtf8(text)));
  return texts;
}

// The values of an attribute of integers; one of another type counts as not sent.
std::vector<int> Integers(ipp_t* message, const char* name) {
  std::vector<int> values;
  ipp_attribute_t* attribute = ippFindAttribute(message, name, IPP_TAG_INTEGER);
  const int count = std::min(attribute ? ippGetCount(attribute) : 0, kMostValues);
  for (int at = 0; at < count; ++at) values.push_back(ippGetInteger(attribute, at));
  return values;
}

// The supplies as CUPS names them (marker-*), with the level below which each is low. A
// printer's own service words its supplies (printer-supply) without one.
std::vector<network::Supply> Supplies(ipp_t* message) {
  std::vector<network::Supply> supplies;
  const QStringList names = Texts(message, "marker-names");
  const std::vector<int> levels = Integers(message, "marker-levels"), low = Integers(message, "marker-low-levels");
  for (qsizetype at = 0; at < names.size(); ++at) {
    const auto i = static_cast<std::size_t>(at);
    supplies.push_back({names[at], i < levels.size() ? levels[i] : -1, i < low.size() ? low[i] : -1});
  }
  return supplies;
}

}  // namespace

IppMessage SendToQueue(IppConnection& server, IppMessage request, const QueuePlace& queue, const char* resource) {
  Answer answer = server.Exchange(std::move(request), queue.Resource(resource));
  // A server's own words ("The printer or class does not exist.") leave open which one it was.
  if (answer.status == IPP_STATUS_ERROR_NOT_FOUND)
    throw network::Failure(QStringLiteral("The print server %1 has no print queue %2.")
                               .arg(server.Address().tree, text::SafeText(queue.name)));
  if (!answer.Succeeded()) throw network::Failure(answer.text);
  return std::move(answer.message);
}

network::QueueState ReadPrinter(IppConnection& server, const QueuePlace& queue) {
  IppMessage request = server.NewPrinterRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(kPrinterAttributes)), nullptr, kPrinterAttributes);
  IppMessage answer = SendToQueue(server, std::move(request), queue, "/");
  const ServerAddress& address = server.Address();
  network::QueueState state;
  state.name = Text(answer.get(), "printer-name");
  if (state.name.isEmpty()) state.name = queue.name;
  state.fullName = network::FormatNdsPath({address.tree, {state.name}});
  state.description = text::SafeText(Text(answer.get(), "printer-info"));  // only shown
  // The server is named as its tree is: with its port when that is not the usual one.
  state.hostServer = network::FormatNdsPath({address.tree, {address.tree}});
  ipp_attribute_t* printerState = ippFindAttribute(answer.get(), "printer-state", IPP_TAG_ENUM);
  state.paused = printerState && ippGetInteger(printerState, 0) == IPP_PSTATE_STOPPED;
  ipp_attribute_t* accepting = ippFindAttribute(answer.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  state.accepting = !accepting || ippGetBoolean(accepting, 0);
  state.stateReasons = Texts(answer.get(), "printer-state-reasons");
  state.stateMessage = Texts(answer.get(), "printer-state-message").value(0);
  state.alerts = Texts(answer.get(), "printer-alert-description");
  state.supplies = Supplies(answer.get());
  return state;
}

std::vector<network::Job> ReadQueueJobs(IppConnection& server, const QueuePlace& queue) {
  IppMessage request = server.NewPrinterRequest(IPP_OP_GET_JOBS, queue);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                kJobAttributeCount, nullptr, kJobAttributes);
  IppMessage answer = SendToQueue(server, std::move(request), queue, "/");
  return ReadJobs(answer.get(), server.Address().tree);
}

std::optional<network::JobEnd> ReadJobEnding(IppConnection& server, const QueuePlace& queue, int id) {
  IppMessage request = server.NewPrinterRequest(IPP_OP_GET_JOB_ATTRIBUTES, queue);
  ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
  const char* const wanted[] = {"job-id", "job-state", "job-state-reasons", "job-impressions-completed"};
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(wanted)), nullptr, wanted);
  const Answer answer = server.Exchange(std::move(request), queue.Resource("/"));
  if (!answer.Succeeded()) return std::nullopt;
  std::optional<network::JobEnd> end = ReadJobEnd(answer.message.get());
  // An answer about another job says nothing of this one.
  return end && end->id == QString::number(id) ? end : std::nullopt;
}

}  // namespace ipp
