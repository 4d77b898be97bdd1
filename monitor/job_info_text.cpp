#include "monitor/job_info_text.h"

#include "monitor/main_unit.h"
#include "monitor/node_descriptions.h"
#include "platform/network/state_reasons.h"
#include "text/hidden_value.h"
#include "text/nds_utils.h"

namespace {

// The separator a locale writes after the first field of one of its formats: the character
// behind the first run of one field letter, quotes skipped; `fallback` when there is none. A blank
// is none: it stands between words, as in the C locale's "d MMM yyyy", not between numbers.
QString SeparatorOf(const QString& format, QLatin1String fieldLetters, QChar fallback) {
  qsizetype at = 0;
  while (at < format.size() && !QString(fieldLetters).contains(format.at(at))) ++at;
  if (at == format.size()) return QString(fallback);
  const QChar field = format.at(at);
  while (at < format.size() && (format.at(at) == field || format.at(at) == QLatin1Char('\''))) ++at;
  if (at == format.size() || format.at(at).isLetter() || format.at(at).isSpace()) return QString(fallback);
  return QString(format.at(at));
}

// What the job's server says of it beyond its flags, as a line of its own; none when it says
// nothing more.
QString StatusLine(const network::Job& job, const QString& lineEnd) {
  const QString word = network::JobStatusWord(job);
  return word.isEmpty() ? QString() : lineEnd + QStringLiteral("Status:\t\t") + word;
}

// How far a printing job has got, as a line of its own; none when nothing is known of it.
QString ProgressLine(const network::Job& job, const QString& lineEnd) {
  const QString progress = JobProgressText(job);
  return progress.isEmpty() ? QString() : lineEnd + QStringLiteral("Progress:\t") + progress;
}

QString TwoDigits(int value) { return QStringLiteral("%1").arg(value % 100, 2, 10, QLatin1Char('0')); }

}  // namespace

QString TMain::JobFlagsText(int flags) {
  static const std::pair<int, const char*> kFlagTexts[] = {
      {network::kAutoStart, "Auto Start, "},       {network::kEntryRestart, "Entry Restart, "},
      {network::kEntryOpen, "Entry Open, "},       {network::kUserHold, "User Hold, "},
      {network::kOperatorHold, "Operator Hold, "},
  };
  QString text;
  for (const auto& [bit, flagText] : kFlagTexts)
    if (flags & bit) text += QLatin1String(flagText);
  if (!text.isEmpty()) text.remove(text.lastIndexOf(QLatin1Char(',')), 2);
  return text;
}

QString EntryTimeText(const QDateTime& entry, const QLocale& locale) {
  if (!entry.isValid()) return {};
  const QString dateSeparator = SeparatorOf(locale.dateFormat(QLocale::ShortFormat), QLatin1String("dMy"),
                                            QLatin1Char('/'));
  const QString timeSeparator = SeparatorOf(locale.timeFormat(QLocale::LongFormat), QLatin1String("hH"),
                                            QLatin1Char(':'));
  // Reads keep instants in UTC, which costs no look at the time zone per job; the user reads them
  // in local time.
  const QDateTime local = entry.toLocalTime();
  const QDate date = local.date();
  const QTime time = local.time();
  // A year before the common era still gives two digits.
  const int year = (date.year() % 100 + 100) % 100;
  return TwoDigits(date.day()) + dateSeparator + TwoDigits(date.month()) + dateSeparator + TwoDigits(year) +
         QLatin1Char(' ') + TwoDigits(time.hour()) + timeSeparator + TwoDigits(time.minute()) + timeSeparator +
         TwoDigits(time.second());
}

QString JobOwnerText(const NWPrtQAdmLib_TLB::INWPrintJob& job) {
  const QString owner = NDSPathToDotted(job.Owner().Name());
  return job.Read().details->ownerHidden ? QStringLiteral("job ") + job.ID() : owner;
}

QString JobDescriptionText(const NWPrtQAdmLib_TLB::INWPrintJob& job) {
  const QString& description = job.Description();
  return text::ShownOrHidden(job.Read().details->descriptionHidden ? std::nullopt
                                                                   : std::optional<QString>(description));
}

QString JobNodeText(const NWPrtQAdmLib_TLB::INWPrintJob& job) {
  return JobOwnerText(job) + QStringLiteral("  (") + JobDescriptionText(job) + QLatin1Char(')');
}

QString JobInfoText(const NWPrtQAdmLib_TLB::INWPrintJob& job, const QLocale& locale) {
  const QString owner = job.Read().details->ownerHidden ? text::kHiddenByServer : JobOwnerText(job);
  const QString description = JobDescriptionText(job);
  const QString banner = job.Banner();
  const int size = job.Size();
  const QDateTime entry = job.EntryTime();
  const int flags = job.Flags();
  const QString lineEnd = QStringLiteral("\r\n");
  return QStringLiteral("Owner:\t\t") + owner + lineEnd + QStringLiteral("Description:\t") + description + lineEnd +
         QStringLiteral("Banner:\t\t") + banner + lineEnd + QStringLiteral("Size:\t\t") + QString::number(size) +
         lineEnd + QStringLiteral("Entry:\t\t") + EntryTimeText(entry, locale) + lineEnd +
         QStringLiteral("Flags:\t\t") + TMain::JobFlagsText(flags) + StatusLine(job.Read(), lineEnd) +
         ProgressLine(job.Read(), lineEnd);
}
