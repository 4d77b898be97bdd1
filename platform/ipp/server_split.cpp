#include "platform/ipp/server_split.h"

#include "platform/ipp/ipp_groups.h"
#include "platform/ipp/job_reading.h"
#include "platform/ipp/printer_reading.h"

#include <memory>

namespace ipp {
namespace {

using Attributes = std::unique_ptr<ipp_t, decltype(&ippDelete)>;

// The name a printer of the listing goes by, as its group's attributes give it.
QString NameOf(ipp_t* printer) {
  ipp_attribute_t* name = ippFindAttribute(printer, "printer-name", IPP_TAG_ZERO);
  const ipp_tag_t tag = name ? ippGetValueTag(name) : IPP_TAG_ZERO;
  if (tag == IPP_TAG_NAME || tag == IPP_TAG_NAMELANG) return QString::fromUtf8(ippGetString(name, 0, nullptr));
  ipp_attribute_t* uri = ippFindAttribute(printer, "printer-uri-supported", IPP_TAG_URI);
  return uri ? QueueOfUri(uri) : QString();
}

}  // namespace

std::optional<std::map<QString, QueueShare>> SplitServerRead(ipp_t* printers, ipp_t* jobs,
                                                             const std::set<QString>& watched, const QString& tree) {
  std::map<QString, QueueShare> shares;
  for (const QString& key : watched) shares[key];
  // Each printer's attributes on their own, so that it is read as a printer read alone is.
  Attributes printer(ippNew(), &ippDelete);
  ForEachGroup(
      printers, IPP_TAG_PRINTER, [&](ipp_attribute_t* attribute) { ippCopyAttribute(printer.get(), attribute, 0); },
      [&] {
        const QString name = NameOf(printer.get());
        const auto share = shares.find(name.toLower());
        if (share != shares.end() && !share->second.state)
          share->second.state = PrinterState(printer.get(), tree, name);
        printer.reset(ippNew());
      });
  for (ServerJob& job : ReadServerJobs(jobs, tree)) {
    if (job.queue.isEmpty()) return std::nullopt;
    const auto share = shares.find(job.queue.toLower());
    if (share != shares.end()) share->second.jobs.push_back(std::move(job.job));
  }
  return shares;
}

}  // namespace ipp
