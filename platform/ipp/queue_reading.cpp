#include "platform/ipp/queue_reading.h"

#include "platform/ipp/job_reading.h"
#include "platform/ipp/printer_reading.h"
#include "platform/ipp/server_split.h"
#include "text/safe_text.h"

namespace ipp {
namespace {

using Outcome = ServerRead::Outcome;

// A request about all the server's queues; none when the server refused it before answering: a
// password it asked for (a queue's own read may need none), a refusal over HTTP.
std::optional<Answer> AskWhole(IppConnection& server, IppMessage request) {
  try {
    return server.Exchange(std::move(request), "/");
  } catch (const PasswordFailure&) {
    return std::nullopt;
  } catch (const HttpRefusal&) {
    return std::nullopt;
  }
}

// Why the answer is none to use: a server's passing trouble (busy, unavailable, an error of its
// own) is for now, anything else it says (the operation not supported, the request refused) is
// for good. None when it is one to use.
std::optional<Outcome> Declined(const std::optional<Answer>& answer) {
  if (!answer) return Outcome::Refused;
  if (answer->Succeeded()) return std::nullopt;
  switch (answer->status) {
    case IPP_STATUS_ERROR_INTERNAL:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TEMPORARY:
    case IPP_STATUS_ERROR_BUSY: return Outcome::Busy;
    default: return Outcome::Refused;
  }
}

std::vector<const char*> Plus(const char* const* attributes, int count, const char* more) {
  std::vector<const char*> all(attributes, attributes + count);
  all.push_back(more);
  return all;
}

int JobsIn(ipp_t* answer) {
  int jobs = 0;
  for (ipp_attribute_t* id = ippFindAttribute(answer, "job-id", IPP_TAG_ZERO); id;
       id = ippFindNextAttribute(answer, "job-id", IPP_TAG_ZERO))
    ++jobs;
  return jobs;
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
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", kPrinterAttributeCount,
                nullptr, kPrinterAttributes);
  IppMessage answer = SendToQueue(server, std::move(request), queue, "/");
  return PrinterState(answer.get(), server.Address().tree, queue.name);
}

std::vector<network::Job> ReadQueueJobs(IppConnection& server, const QueuePlace& queue) {
  IppMessage request = server.NewPrinterRequest(IPP_OP_GET_JOBS, queue);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", kJobAttributeCount, nullptr,
                kJobAttributes);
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

ServerRead ReadServer(IppConnection& server, const std::set<QString>& watched) {
  IppMessage listing = server.NewRequest(IPP_OP_CUPS_GET_PRINTERS);
  const std::vector<const char*> states = Plus(kPrinterAttributes, kPrinterAttributeCount, "printer-uri-supported");
  ippAddStrings(listing.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(states.size()), nullptr, states.data());
  std::optional<Answer> printers = AskWhole(server, std::move(listing));
  // CUPS answers "not found" while it has no queue.
  if (printers && printers->status == IPP_STATUS_ERROR_NOT_FOUND)
    *printers = Answer{IppMessage(ippNew()), IPP_STATUS_OK, {}};
  if (const auto declined = Declined(printers)) return {*declined, {}};

  IppMessage request = server.NewServerRequest(IPP_OP_GET_JOBS);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
  ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "limit", kMostJobsReadWhole);
  const std::vector<const char*> jobAttributes = Plus(kJobAttributes, kJobAttributeCount, kJobQueueAttribute);
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(jobAttributes.size()), nullptr, jobAttributes.data());
  const std::optional<Answer> jobs = AskWhole(server, std::move(request));
  if (const auto declined = Declined(jobs)) return {*declined, {}};
  // An answer cut at the limit leaves jobs out.
  if (JobsIn(jobs->message.get()) >= kMostJobsReadWhole) return {Outcome::Refused, {}};
  auto shares = SplitServerRead(printers->message.get(), jobs->message.get(), watched, server.Address().tree);
  if (!shares) return {Outcome::Refused, {}};
  return {Outcome::Read, std::move(*shares)};
}

}  // namespace ipp
