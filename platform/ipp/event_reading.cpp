#include "platform/ipp/event_reading.h"

#include "platform/ipp/ipp_groups.h"

#include <QUrl>

namespace ipp {
namespace {

// The printer an event is about, by the path of its URI: the server names itself by its own host
// name there, which need not be the one it was reached by.
QString PrinterOf(const char* uri) {
  const QString path = QUrl(QString::fromUtf8(uri ? uri : "")).path();
  return path.section(QLatin1Char('/'), -1).toLower();
}

}  // namespace

EventsRead ReadEvents(ipp_t* answer, EventCursor& cursor) {
  EventsRead read;
  std::optional<qint64> sequence;
  QString event, printer;
  bool first = true;
  ForEachGroup(
      answer, IPP_TAG_EVENT_NOTIFICATION,
      [&](ipp_attribute_t* attribute) {
        const QLatin1String name(ippGetName(attribute));
        if (name == QLatin1String("notify-sequence-number") && ippGetValueTag(attribute) == IPP_TAG_INTEGER)
          sequence = ippGetInteger(attribute, 0);
        else if (name == QLatin1String("notify-subscribed-event"))
          event = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
        else if (name == QLatin1String("notify-printer-uri"))
          printer = PrinterOf(ippGetString(attribute, 0, nullptr));
      },
      [&] {
        if (sequence) {
          // The server keeps a limited number of events: a gap before the first means some were
          // dropped; a number seen already means it lost its count.
          if (*sequence < cursor.next) read.lost = true;
          else if (first && *sequence > cursor.next) read.changes.everything = true;
          first = false;
          if (*sequence >= cursor.next) {
            if (!printer.isEmpty()) {
              if (event.startsWith(QLatin1String("job-"))) read.changes.jobs.insert(printer);
              else read.changes.printers.insert(printer);
            }
            cursor.next = *sequence + 1;
          }
        }
        sequence.reset();
        event.clear();
        printer.clear();
      });
  if (read.lost) read.changes.everything = true;
  return read;
}

}  // namespace ipp
