/*
 * Gives a print server the credentials a held job waits for and finds out whether they were
 * accepted. A successful request only means that the server took the values, so HeldAgain then
 * polls the job through ReadJobNow, and a renewed hold is the refusal. Nothing is kept between
 * calls: the connection, the queue's place and the job number come from the caller each time.
 * ReadJobNow and SendAuthentication turn a failed status into network::Failure, except that
 * reading a job the server no longer has gives an empty result.
 */
#include "platform/ipp/job_authentication.h"

#include "platform/ipp/job_reading.h"
#include "platform/network/job_status.h"
#include "platform/network/state_reasons.h"
#include "text/safe_text.h"

#include <QByteArray>

#include <thread>

namespace ipp {
namespace {

// A server names a few; more are not believed.
constexpr int kMostKeywords = 8;

IppMessage JobRequest(IppConnection& server, ipp_op_t operation, const QueuePlace& queue, int id) {
  IppMessage request = server.NewPrinterRequest(operation, queue);
  ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
  return request;
}

bool Ended(const network::Job& job) {
  using namespace network::status;
  const QString& status = job.details->status;
  return status == kCompleted || status == kAborted || status == kCancelled;
}

}  // namespace

QStringList AuthInfoRequired(IppConnection& server, const QueuePlace& queue) {
  IppMessage request = server.NewPrinterRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "auth-info-required");
  IppMessage answer = server.Send(std::move(request), queue.Resource("/"));
  QStringList keywords;
  ipp_attribute_t* attribute = ippFindAttribute(answer.get(), "auth-info-required", IPP_TAG_KEYWORD);
  // A missing attribute counts as zero values and gives an empty list; of twelve keywords only the
  // first eight are looked at.
  const int count = std::min(attribute ? ippGetCount(attribute) : 0, kMostKeywords);
  for (int at = 0; at < count; ++at)
    if (const char* keyword = ippGetString(attribute, at, nullptr))
      keywords << text::SafeText(QString::fromUtf8(keyword));
  return keywords;
}

std::optional<network::Job> ReadJobNow(IppConnection& server, const QueuePlace& queue, int id) {
  IppMessage request = JobRequest(server, IPP_OP_GET_JOB_ATTRIBUTES, queue, id);
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", kJobAttributeCount, nullptr,
                kJobAttributes);
  const Answer answer = server.Exchange(std::move(request), queue.Resource("/"));
  // Tested before the general failure below, so that a job that has gone does not end in an
  // exception.
  if (answer.status == IPP_STATUS_ERROR_NOT_FOUND) return std::nullopt;
  if (!answer.Succeeded()) throw network::Failure(answer.text);
  // Only a job with the number asked for counts, compared as text because Job keeps its id as a
  // string.
  for (network::Job& job : ReadJobs(answer.message.get(), server.Address().tree))
    if (job.id == QString::number(id)) return std::move(job);
  return std::nullopt;
}

void SendAuthentication(IppConnection& server, const QueuePlace& queue, int id,
                        const std::vector<network::CredentialField>& given, const QString& job) {
  IppMessage request = JobRequest(server, IPP_OP_CUPS_AUTHENTICATE_JOB, queue, id);
  // The values stay in buffers of this function, which it wipes; libcups is told they are
  // constant, and so copies none of them into its pool of strings.
  std::vector<QByteArray> values;
  // These point into the buffers of values, which must stay unchanged until the exchange is over.
  std::vector<const char*> pointers;
  for (const network::CredentialField& field : given) values.push_back(field.value.toUtf8());
  for (const QByteArray& value : values) pointers.push_back(value.constData());
  if (!pointers.empty())
    ippAddStrings(request.get(), IPP_TAG_OPERATION, static_cast<ipp_tag_t>(IPP_TAG_TEXT | IPP_TAG_CUPS_CONST),
                  "auth-info", static_cast<int>(pointers.size()), nullptr, pointers.data());
  std::optional<Answer> answer;
  // A thrown failure is held back until the buffers are wiped, so that they are overwritten on
  // both paths. It is rethrown before answer is used, which is empty in that case.
  std::exception_ptr failure;
  try {
    answer.emplace(server.Exchange(std::move(request), queue.Resource("/jobs/")));
  } catch (...) {
    failure = std::current_exception();
  }
  for (QByteArray& value : values) Wipe(value);
  if (failure) std::rethrow_exception(failure);
  if (answer->Succeeded()) return;
  // CUPS says "not possible" of a job that is not held, and "not found" of one it no longer has.
  if (answer->status == IPP_STATUS_ERROR_NOT_POSSIBLE || answer->status == IPP_STATUS_ERROR_NOT_FOUND)
    throw network::Failure(network::NoLongerHeldText(job));
  if (answer->status == IPP_STATUS_ERROR_NOT_AUTHORIZED)
    throw network::Failure(QStringLiteral("The print server %1 was given no credentials for job %2: %3")
                               .arg(server.Address().tree, job, answer->text));
  throw network::Failure(answer->text);
}

bool HeldAgain(IppConnection& server, const QueuePlace& queue, int id, AuthenticationWatch watch) {
  const auto until = std::chrono::steady_clock::now() + watch.bound;
  for (;;) {
    const std::optional<network::Job> job = ReadJobNow(server, queue, id);
    if (!job || Ended(*job)) return false;
    // Must come before the test for Held, which returns false for whatever hold is left.
    if (network::HeldForAuthentication(*job)) return true;
    if (network::StateOfStatus(job->details->status) == network::JobState::Held) return false;
    if (job->details->stateReasons.contains(QLatin1String("printer-stopped"))) return false;
    // Gives up when the next read would start after the bound: with 10000 and 250 ms, a read done
    // at 9800 ms is the last. The first read happens even with a bound of zero.
    if (std::chrono::steady_clock::now() + watch.period > until) return false;
    std::this_thread::sleep_for(watch.period);
  }
}

}  // namespace ipp
