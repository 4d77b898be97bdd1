#include "platform/ipp/queue_reading.h"

#include "platform/ipp/job_reading.h"
#include "platform/network/nds_path.h"

namespace ipp {
namespace {

constexpr const char* kPrinterAttributes[] = {
    "printer-name", "printer-info", "printer-state", "printer-is-accepting-jobs"};

QString Text(ipp_t* message, const char* name) {
  ipp_attribute_t* attribute = ippFindAttribute(message, name, IPP_TAG_ZERO);
  return QString::fromUtf8(attribute ? ippGetString(attribute, 0, nullptr) : "");
}

}  // namespace

network::QueueState ReadPrinter(IppConnection& server, const QueuePlace& queue) {
  IppMessage request = server.NewPrinterRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(kPrinterAttributes)), nullptr, kPrinterAttributes);
  IppMessage answer = server.Send(std::move(request), queue.Resource("/"));
  const ServerAddress& address = server.Address();
  network::QueueState state;
  state.name = Text(answer.get(), "printer-name");
  if (state.name.isEmpty()) state.name = queue.name;
  state.fullName = network::FormatNdsPath({address.tree, {state.name}});
  state.description = Text(answer.get(), "printer-info");
  // The server is named as its tree is: with its port when that is not the usual one.
  state.hostServer = network::FormatNdsPath({address.tree, {address.tree}});
  ipp_attribute_t* printerState = ippFindAttribute(answer.get(), "printer-state", IPP_TAG_ENUM);
  state.paused = printerState && ippGetInteger(printerState, 0) == IPP_PSTATE_STOPPED;
  ipp_attribute_t* accepting = ippFindAttribute(answer.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  state.accepting = !accepting || ippGetBoolean(accepting, 0);
  return state;
}

std::vector<network::Job> ReadQueueJobs(IppConnection& server, const QueuePlace& queue) {
  IppMessage request = server.NewPrinterRequest(IPP_OP_GET_JOBS, queue);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                kJobAttributeCount, nullptr, kJobAttributes);
  IppMessage answer = server.Send(std::move(request), queue.Resource("/"));
  return ReadJobs(answer.get(), server.Address().tree);
}

}  // namespace ipp
