/*
 * Chooses a network by the environment setting, opens it and installs it; once one is installed,
 * later calls succeed without reading the setting.
 */
#include "platform/network/network_factory.h"

#include "platform/ipp/ipp_open.h"
#include "platform/network/print_network.h"
#include "platform/simnet/sim_loader.h"

#include <QLoggingCategory>

namespace network {
namespace {

// With this threshold the info message below stays silent unless a logging rule enables the
// category.
Q_LOGGING_CATEGORY(NetworkLog, "spoolwarden.network", QtFatalMsg)

}  // namespace

bool OpenConfiguredNetwork(QString* cause) {
  if (HasNetwork()) return true;
  const QString setting = qEnvironmentVariable("SPOOLWARDEN_NETWORK");
  std::unique_ptr<PrintNetwork> opened;
  if (setting.isEmpty() || setting == QLatin1String("demo")) {
    opened = simnet::OpenDemoNetwork();
  } else {
    opened = ipp::NamesPrintServers(setting) ? ipp::OpenIppNetwork(setting, cause)
                                             : simnet::OpenNetworkFile(setting, cause);
    // The opener's reason is wrapped with the setting, so cause must not be null.
    if (!opened) {
      *cause = QStringLiteral("SPOOLWARDEN_NETWORK=%1: %2").arg(setting, *cause);
      return false;
    }
  }
  qCInfo(NetworkLog).noquote() << "The print network is"
                               << (setting.isEmpty() ? QStringLiteral("the built-in demo") : setting);
  InstallNetwork(std::move(opened));
  return true;
}

}  // namespace network
