#include "platform/ipp/printer_reading.h"

#include "platform/network/nds_path.h"
#include "text/safe_text.h"
#include "text/shown_text.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace ipp {

const char* const kPrinterAttributes[] = {"printer-name",
                                          "printer-info",
                                          "printer-state",
                                          "printer-is-accepting-jobs",
                                          "printer-state-reasons",
                                          "printer-state-message",
                                          "printer-alert-description",
                                          "marker-names",
                                          "marker-levels",
                                          "marker-low-levels"};
const int kPrinterAttributeCount = static_cast<int>(std::size(kPrinterAttributes));

namespace {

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
    if (const char* text = ippGetString(attribute, at, nullptr))
      texts << text::ShownLine(text::SafeText(QString::fromUtf8(text)));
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

network::QueueState PrinterState(ipp_t* attributes, const QString& tree, const QString& foundBy) {
  network::QueueState state;
  state.name = Text(attributes, "printer-name");
  if (state.name.isEmpty()) state.name = foundBy;
  state.fullName = network::FormatNdsPath({tree, {state.name}});
  state.description = text::SafeText(Text(attributes, "printer-info"));  // only shown
  // The server is named as its tree is: with its port when that is not the usual one.
  state.hostServer = network::FormatNdsPath({tree, {tree}});
  ipp_attribute_t* printerState = ippFindAttribute(attributes, "printer-state", IPP_TAG_ENUM);
  state.paused = printerState && ippGetInteger(printerState, 0) == IPP_PSTATE_STOPPED;
  ipp_attribute_t* accepting = ippFindAttribute(attributes, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  state.accepting = !accepting || ippGetBoolean(accepting, 0);
  state.stateReasons = Texts(attributes, "printer-state-reasons");
  state.stateMessage = Texts(attributes, "printer-state-message").value(0);
  state.alerts = Texts(attributes, "printer-alert-description");
  state.supplies = Supplies(attributes);
  return state;
}

}  // namespace ipp
