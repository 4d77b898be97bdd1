/*
 * Recognises a setting that names print servers and builds the network from it, handing over a
 * browser maker for the network to call when it browses.
 */
#include "platform/ipp/ipp_open.h"

#include "platform/ipp/avahi_browser.h"
#include "platform/ipp/ipp_network.h"
#include "platform/ipp/open_file_limit.h"

namespace ipp {

bool NamesPrintServers(const QString& setting) {
  const QString text = setting.trimmed();
  return text == QLatin1String("cups") || text.startsWith(QLatin1String("ipp://"), Qt::CaseInsensitive) ||
         text.startsWith(QLatin1String("ipps://"), Qt::CaseInsensitive);
}

std::unique_ptr<network::PrintNetwork> OpenIppNetwork(const QString& setting, QString* cause) {
  const auto servers = ParseServerList(setting, cause);
  if (!servers) return nullptr;
  RaiseOpenFileLimit();
  return std::make_unique<IppNetwork>(*servers, Deadlines{}, Pacing{}, [] { return std::make_unique<AvahiBrowser>(); });
}

}  // namespace ipp
