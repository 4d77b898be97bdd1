#include "monitor/ended_job_texts.h"

#include "monitor/job_info_text.h"
#include "platform/network/job_status.h"
#include "text/hidden_value.h"
#include "text/nds_utils.h"

#include <algorithm>

namespace {

// The reasons of an aborted job worth words; CUPS 2.4 marks every ended job
// "processing-to-stop-point", which says nothing of how it ended.
QStringList AbortReasons(const QStringList& reasons) {
  static const std::pair<const char*, const char*> kWords[] = {
      {"aborted-by-system", "stopped by the system"},
      {"job-aborted-by-system", "stopped by the system"},
      {"document-format-error", "the document could not be read"},
      {"document-unprintable-error", "the document cannot be printed"},
      {"job-printer-stopped", "the printer stopped"},
      {"printer-stopped", "the printer stopped"},
      {"compression-error", "the document could not be unpacked"},
      {"document-access-error", "the document could not be fetched"},
      {"submission-interrupted", "the job was not sent whole"},
      {"job-password-wait", "no password was given"},
      {"account-authorization-failed", "the account was refused"},
  };
  QStringList words;
  for (const QString& reason : reasons) {
    if (reason == QLatin1String("processing-to-stop-point") || reason == QLatin1String("none") ||
        reason == QLatin1String("job-completed-with-errors"))
      continue;
    const auto known = std::find_if(std::begin(kWords), std::end(kWords),
                                    [&](const auto& word) { return reason == QLatin1String(word.first); });
    const QString word = known == std::end(kWords) ? reason : QString::fromLatin1(known->second);
    if (!words.contains(word)) words << word;
  }
  return words;
}

}  // namespace

QString EndedColumnHeading(EndedColumn column) {
  switch (column) {
    case EndedColumn::Id: return QStringLiteral("Job");
    case EndedColumn::Owner: return QStringLiteral("Owner");
    case EndedColumn::Name: return QStringLiteral("Name");
    case EndedColumn::Ending: return QStringLiteral("Ended");
    case EndedColumn::Ended: return QStringLiteral("When");
    case EndedColumn::Pages: return QStringLiteral("Pages");
    case EndedColumn::Size: return QStringLiteral("Size");
  }
  return {};
}

QString EndingText(const network::EndedJob& job) {
  if (job.status == network::status::kCompleted) return QStringLiteral("printed");
  if (job.status == network::status::kAborted) {
    const QStringList reasons = AbortReasons(job.stateReasons);
    return reasons.isEmpty() ? QStringLiteral("aborted")
                             : QStringLiteral("aborted: ") + reasons.join(QStringLiteral(", "));
  }
  if (!job.cancelledBy.isEmpty()) return QStringLiteral("cancelled by ") + job.cancelledBy;
  if (job.stateReasons.contains(QLatin1String("job-canceled-by-operator")))
    return QStringLiteral("cancelled by an operator");
  if (job.stateReasons.contains(QLatin1String("job-canceled-at-device")))
    return QStringLiteral("cancelled at the printer");
  return QStringLiteral("cancelled");
}

QString EndedCellText(const network::EndedJob& job, EndedColumn column, const QLocale& locale) {
  switch (column) {
    case EndedColumn::Id: return job.id;
    case EndedColumn::Owner: return job.owner ? NDSPathToDotted(*job.owner) : text::kHiddenByServer;
    case EndedColumn::Name: return text::ShownOrHidden(job.description);
    case EndedColumn::Ending: return EndingText(job);
    case EndedColumn::Ended: return EntryTimeText(job.ended, locale);
    case EndedColumn::Pages: return job.pages > 0 ? QString::number(job.pages) : QString();
    case EndedColumn::Size: return QStringLiteral("%1 KB").arg((job.size + 1023) / 1024);
  }
  return {};
}

QString EndedRowDescription(const network::EndedJob& job, const QLocale& locale) {
  QStringList parts;
  for (int column = 0; column < kEndedColumns; ++column) {
    const auto shown = static_cast<EndedColumn>(column);
    const QString cell = EndedCellText(job, shown, locale);
    if (shown == EndedColumn::Pages && cell.isEmpty()) parts << QStringLiteral("Pages not known");
    else if (shown == EndedColumn::Ended && cell.isEmpty()) parts << QStringLiteral("When not known");
    else parts << EndedColumnHeading(shown) + QLatin1Char(' ') + cell;
  }
  return parts.join(QStringLiteral(", "));
}
