/*
 * Turns the period and the queues into text lines and bytes, and bytes back into the same values.
 * Reading first cuts the bytes into lines, then looks for the mark, then takes the header and the
 * queue lines apart at their first "=". What writing puts out has to stay readable by these rules,
 * so the two halves change together.
 */
#include "shell/settings_format.h"

#include "shell/settings_log.h"
#include "text/decimal_text.h"

#include <algorithm>

Q_LOGGING_CATEGORY(SettingsLog, "spoolwarden.settings", QtFatalMsg)

namespace {

const QString kHeaderStart = QStringLiteral("SWD1.5=Update=");
const QString kUpdate = QStringLiteral("Update=");
const QString kExpanded = QStringLiteral("Expanded");
const QString kUseDefaults = QStringLiteral("UseDefaults");
constexpr std::int32_t kUnreadablePeriod = 2;

// The period named by the header, if it has a readable "Update=" part.
std::optional<std::int32_t> HeaderPeriod(const QString& header) {
  // In "SWD1.5=Update=30," the text after the first "=" is "Update=30,": the comma is at 9, the
  // digits start at 7, and the result is 30. "Update=," has nothing between the two and gives
  // none, while text that is there but is no number gives 2.
  const qsizetype equals = header.indexOf(QLatin1Char('='));
  const QString rest = equals < 0 ? header : header.mid(equals + 1);
  const qsizetype update = rest.indexOf(kUpdate);
  const qsizetype comma = rest.indexOf(QLatin1Char(','));
  if (update < 0 || comma < 0) return std::nullopt;
  const qsizetype from = update + kUpdate.size();
  if (comma <= from) return std::nullopt;
  return DecimalInt32(rest.mid(from, comma - from)).value_or(kUnreadablePeriod);
}

}  // namespace

QString SettingsHeaderLine(std::int32_t updateSeconds) {
  return kHeaderStart + QString::number(updateSeconds) + QLatin1Char(',');
}

QString SettingsQueueLine(const TSettingsQueue& queue) {
  QString line = queue.Name + QLatin1Char('=');
  if (queue.Expanded) line += kExpanded + QLatin1Char(',');
  if (queue.UseDefaults) line += kUseDefaults + QLatin1Char(',');
  return line;
}

QByteArray SettingsFileBytes(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) bytes += line.toLocal8Bit() + "\r\n";
  return bytes;
}

QStringList SettingsFileLines(QByteArrayView bytes) {
  const qsizetype nul = bytes.indexOf('\0');
  if (nul >= 0) bytes = bytes.first(nul);
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype at = 0; at < bytes.size(); ++at) {
    const char byte = bytes[at];
    if (byte != '\r' && byte != '\n') continue;
    lines << QString::fromLocal8Bit(bytes.sliced(start, at - start));
    // CR LF is stepped over as one end. Without this each such line would be followed by an empty
    // one.
    if (byte == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    start = at + 1;
  }
  if (start < bytes.size()) lines << QString::fromLocal8Bit(bytes.sliced(start));
  return lines;
}

std::optional<TSettingsContent> ReadSettings(QByteArrayView bytes) {
  const QStringList lines = SettingsFileLines(bytes);
  const auto marked = [](const QString& line) { return line.contains(QLatin1String("SWD")); };
  // An empty list passes this test too, so lines.first() below has a line to give.
  if (std::none_of(lines.begin(), lines.end(), marked)) return std::nullopt;

  TSettingsContent content;
  content.Period = HeaderPeriod(lines.first());
  for (qsizetype at = 1; at < lines.size(); ++at) {
    const QString& line = lines[at];
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) {
      qCInfo(SettingsLog).noquote() << "Line" << at + 1 << "names no queue (it has no \"=\") and is skipped:" << line;
      continue;
    }
    const QString switches = line.mid(equals + 1);
    // The switches are searched for, not split, so their order does not matter:
    // "Q=UseDefaults,Expanded," sets both.
    content.Queues.push_back({line.left(equals), switches.contains(kExpanded), switches.contains(kUseDefaults)});
  }
  return content;
}
