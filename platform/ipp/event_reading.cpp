#include "platform/ipp/event_reading.h"

#include "platform/ipp/ipp_groups.h"
#include "platform/ipp/job_reading.h"
#include "platform/network/job_status.h"
#include "text/safe_text.h"
#include "text/shown_text.h"

#include <QRegularExpression>
#include <QUrl>

#include <optional>
#include <utility>

namespace ipp {
namespace {

// The printer an event is about, by the path of its URI.
QString PrinterOf(const char* uri) {
  const QString path = QUrl(QString::fromUtf8(uri)).path();
  return path.section(QLatin1Char('/'), -1).toLower();
}

const char* StringOf(ipp_attribute_t* attribute, ipp_tag_t tag) {
  return ippGetValueTag(attribute) == tag ? ippGetString(attribute, 0, nullptr) : nullptr;
}

// One event-notification group as read so far.
struct Event {
  std::optional<qint64> number;
  std::optional<int> subscription;
  QString name;
  QString printer;
  QString text;
  JobEndReader ending;  // of a job event
};

// Who cancelled a job, as a CUPS server's event words it ("Job canceled by \"jsmith\"."): a
// server marks a job cancelled by anyone as cancelled by its user, and names the one only here.
QString CancelledBy(const QString& text) {
  static const QRegularExpression words(QStringLiteral("^Job canceled by \"([^\"]+)\"\\.?$"));
  const QRegularExpressionMatch match = words.match(text);
  return match.hasMatch() ? text::ShownLine(text::SafeText(match.captured(1))) : QString();
}

void Note(Changes& changes, const Event& event) {
  if (event.printer.isEmpty()) return;  // no queue of this server to read again
  if (!event.name.startsWith(QLatin1String("job-"))) {
    changes.printers.insert(event.printer);
    return;
  }
  changes.jobs.insert(event.printer);
  if (auto end = event.ending.Finish()) {
    if (end->status == network::status::kCancelled) end->cancelledBy = CancelledBy(event.text);
    changes.ended[event.printer].push_back(std::move(*end));
  }
}

}  // namespace

EventsRead ReadEvents(ipp_t* answer, EventCursor& cursor) {
  EventsRead read;
  Event event;
  ForEachGroup(
      answer, IPP_TAG_EVENT_NOTIFICATION,
      [&](ipp_attribute_t* attribute) {
        const QLatin1String name(ippGetName(attribute));
        if (name == QLatin1String("notify-sequence-number")) {
          if (ippGetValueTag(attribute) == IPP_TAG_INTEGER) event.number = qint64{ippGetInteger(attribute, 0)};
        } else if (name == QLatin1String("notify-subscription-id")) {
          if (ippGetValueTag(attribute) == IPP_TAG_INTEGER) event.subscription = ippGetInteger(attribute, 0);
        } else if (name == QLatin1String("notify-subscribed-event")) {
          event.name = QString::fromUtf8(StringOf(attribute, IPP_TAG_KEYWORD));
        } else if (name == QLatin1String("notify-text")) {
          const char* text = StringOf(attribute, IPP_TAG_TEXT);
          event.text = QString::fromUtf8(text ? text : StringOf(attribute, IPP_TAG_TEXTLANG));
        } else if (name == QLatin1String("notify-printer-uri")) {
          if (const char* uri = StringOf(attribute, IPP_TAG_URI)) event.printer = PrinterOf(uri);
        } else {
          event.ending.Read(attribute);
        }
      },
      [&] {
        const Event done = std::exchange(event, Event{});
        if (read.lost || !done.number) return;
        if (cursor.subscription && done.subscription && *done.subscription != cursor.subscription) {
          ++read.foreign;
          return;
        }
        if (*done.number < cursor.next) {
          read.lost = true;
          read.changes.everything = true;
          cursor = EventCursor{1, cursor.subscription};
          return;
        }
        // The server keeps a limited number of events: a gap means some were dropped.
        if (*done.number > cursor.next) read.changes.everything = true;
        Note(read.changes, done);
        cursor.next = *done.number + 1;
      });
  return read;
}

}  // namespace ipp
