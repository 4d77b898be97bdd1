/*
 * Turns the keywords a print server sends about printers and jobs into short English phrases. A
 * printer's keyword is split into a stem and a severity suffix; the stem is looked up in a fixed
 * table, and a known keyword without a suffix takes the severity stored beside its phrase. For a
 * job, a chain of tests runs in order of precedence and the first match gives the words. The table
 * is the one thing kept between calls: it is built once and then only read.
 */
#include "platform/network/state_reasons.h"

#include "platform/network/job_status.h"

#include <QHash>

#include <optional>

namespace network {
namespace {

struct Words {
  // Read with fromLatin1, so a phrase must stay within Latin-1.
  const char* phrase;
  // For a keyword without a suffix: what it reports rather than an error.
  Severity unsuffixed = Severity::Error;
};

// By the keyword without its suffix: the reasons of IPP and of CUPS that printers send.
const QHash<QString, Words>& Table() {
  static const QHash<QString, Words> table{
      {"media-empty", {"out of paper"}},
      {"media-needed", {"paper needed"}},
      {"media-low", {"paper low"}},
      {"media-jam", {"paper jam"}},
      {"door-open", {"door open"}},
      {"cover-open", {"cover open"}},
      {"interlock-open", {"interlock open"}},
      {"input-tray-missing", {"input tray missing"}},
      {"output-tray-missing", {"output tray missing"}},
      {"output-area-almost-full", {"output tray almost full"}},
      {"output-area-full", {"output tray full"}},
      {"toner-low", {"toner low"}},
      {"toner-empty", {"out of toner"}},
      {"marker-supply-low", {"ink or toner low"}},
      {"marker-supply-empty", {"out of ink or toner"}},
      {"marker-waste-almost-full", {"waste container almost full"}},
      {"marker-waste-full", {"waste container full"}},
      {"developer-low", {"developer low"}},
      {"developer-empty", {"out of developer"}},
      {"opc-near-eol", {"drum nearly worn out"}},
      {"opc-life-over", {"drum worn out"}},
      {"fuser-over-temp", {"fuser too hot"}},
      {"fuser-under-temp", {"fuser too cold"}},
      {"offline", {"offline"}},
      {"shutdown", {"shut down"}},
      {"timed-out", {"not answering"}},
      {"spool-area-full", {"spool area full"}},
      {"stopped-partly", {"partly stopped"}},
      {"stopping", {"stopping", Severity::Report}},
      {"moving-to-paused", {"pausing", Severity::Report}},
      {"connecting-to-device", {"connecting to the printer", Severity::Report}},
      {"hold-new-jobs", {"holding new jobs", Severity::Report}},
      {"deactivated", {"deactivated"}},
      {"other", {"a fault"}},
      {"cups-pki-unknown", {"the server's certificate is not trusted"}},
      {"cups-pki-invalid", {"the printer's certificate is not valid"}},
      {"cups-pki-changed", {"the printer's certificate has changed"}},
      {"cups-pki-expired", {"the printer's certificate has expired"}},
      {"cups-missing-filter", {"a filter is missing"}},
      {"cups-insecure-filter", {"a filter is not safe to run"}},
      {"cups-waiting-for-job-completed", {"finishing a job", Severity::Report}},
  };
  return table;
}

struct Suffix {
  QLatin1String text;
  Severity severity;
};
constexpr Suffix kSuffixes[] = {{QLatin1String("-report"), Severity::Report},
                                {QLatin1String("-warning"), Severity::Warning},
                                {QLatin1String("-error"), Severity::Error}};

}  // namespace

Reason ReadReason(const QString& keyword) {
  QString stem = keyword;
  std::optional<Severity> severity;
  // The suffixes are tested on the whole keyword, and it can end with one of them at most, so the
  // stem is cut once: "media-low-warning" gives "media-low" and Warning, while "stopping" keeps
  // its stem and sets no severity.
  for (const Suffix& suffix : kSuffixes)
    if (keyword.endsWith(suffix.text)) {
      stem.chop(suffix.text.size());
      severity = suffix.severity;
    }
  const auto words = Table().constFind(stem);
  // An unknown stem is told by the whole keyword, suffix included; without a suffix it counts as
  // an error.
  if (words == Table().constEnd()) return {keyword, keyword, severity.value_or(Severity::Error)};
  // A suffix that was sent outranks the table: "stopping" is a Report, "stopping-error" an Error.
  return {keyword, QString::fromLatin1(words->phrase), severity.value_or(words->unsuffixed)};
}

std::vector<Reason> PrinterReasons(const QueueState& queue) {
  std::vector<Reason> reasons;
  for (const QString& keyword : queue.stateReasons)
    if (!keyword.isEmpty() && keyword != QLatin1String("none") && keyword != QLatin1String("paused"))
      reasons.push_back(ReadReason(keyword));
  return reasons;
}

// A negative level or low level never counts as low. Level 5 with low level 10 is low, and so is
// 10 with 10; level 0 with low level -1 is not.
bool SupplyLow(const Supply& supply) {
  return supply.level >= 0 && supply.lowLevel >= 0 && supply.level <= supply.lowLevel;
}

// Does not check the level against the low level: 60 would read "low (60%)", so ask SupplyLow
// first.
QString SupplyPhrase(const Supply& supply) {
  if (supply.level == 0) return QStringLiteral("%1 empty").arg(supply.name);
  return QStringLiteral("%1 low (%2%)").arg(supply.name).arg(supply.level);
}

// A job cancelled while it was held keeps the hold in its attributes: it waits for nothing.
bool HeldForAuthentication(const Job& job) {
  if (StateOfStatus(job.details->status) != JobState::Held) return false;
  // Any one of the three marks is enough.
  return job.details->stateReasons.contains(QLatin1String("cups-held-for-authentication")) ||
         job.details->stateReasons.contains(QLatin1String("job-held-for-authentication")) ||
         job.details->holdUntil == QLatin1String("auth-info-required");
}

QString JobStatusWord(const Job& job) {
  const QString& jobStatus = job.details->status;
  const auto has = [&](const char* reason) { return job.details->stateReasons.contains(QLatin1String(reason)); };
  // Comes before the hold test below, where the hold "auth-info-required" could otherwise be told
  // as a time.
  if (HeldForAuthentication(job)) return QStringLiteral("held for authentication");
  // Comes before the cancelled test, so that a job still on its way to a stop is not told as
  // cancelled already.
  if (has("processing-to-stop-point")) return QStringLiteral("stopping");
  if (jobStatus == status::kAborted) return QStringLiteral("aborted");
  if (jobStatus == status::kCancelled) {
    // When several of these reasons are present, the operator comes before the device, and the
    // device before the owner.
    if (has("job-canceled-by-operator")) return QStringLiteral("cancelled by an operator");
    if (has("job-canceled-at-device")) return QStringLiteral("cancelled at the printer");
    if (has("job-canceled-by-user")) return QStringLiteral("cancelled by its owner");
    return QStringLiteral("cancelled");
  }
  if (jobStatus == status::kCompleted) return QStringLiteral("printed");
  const QString& holdUntil = job.details->holdUntil;
  // "night" gives "held until night"; an empty hold, "indefinite" and "no-hold" name no time and
  // fall through.
  if (jobStatus == status::kUserHold && !holdUntil.isEmpty() && holdUntil != QLatin1String("indefinite") &&
      holdUntil != QLatin1String("no-hold"))
    return QStringLiteral("held until ") + holdUntil;
  // Asked last, so a job that has ended keeps its outcome even if this reason is still listed.
  if (has("printer-stopped")) return QStringLiteral("waiting for the stopped printer");
  return {};
}

}  // namespace network
