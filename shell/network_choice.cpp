/*
 * Turns the SPOOLWARDEN_NETWORK setting into the process's print network. The setting is tried as
 * the demo, then as print servers, and what is left is taken as a file path. A network that opens
 * is installed for the whole process; for this machine's own server a probe then starts, whose
 * silence is reported in the status line.
 */
#include "shell/network_choice.h"

#include "platform/ipp/ipp_open.h"
#include "platform/ipp/server_list.h"
#include "platform/ipp/server_probe.h"
#include "platform/simnet/sim_loader.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace {

// The category is off below fatal by default, so its information line appears only when logging
// rules enable it.
Q_LOGGING_CATEGORY(NetworkLog, "spoolwarden.network", QtFatalMsg)

const QString kMachineServer = QStringLiteral("cups");

bool NamesTheDemo(const QString& setting) { return setting.trimmed() == QLatin1String("demo"); }

// A user who watches the machine's printers and sees none learns whether the server is there.
void TellWhenSilent(const QString& setting, const StatusLine& status) {
  QString cause;
  const auto servers = ipp::ParseServerList(setting, &cause);
  // The probe watches a single server, so a list that fails to parse or has another length is left
  // without one.
  if (!servers || servers->size() != 1) return;
  // The application object owns the probe, which therefore outlives this call.
  auto* probe = new ipp::ServerProbe(servers->front(), QCoreApplication::instance());
  QObject::connect(probe, &ipp::ServerProbe::Silent, QCoreApplication::instance(),
                   [status](const QString& server, const QString& why) {
                     status(QStringLiteral("The print server %1 does not answer: %2").arg(server, why));
                   });
  probe->Start();
}

}  // namespace

std::unique_ptr<network::PrintNetwork> OpenNetwork(const QString& setting, QString* cause) {
  if (NamesTheDemo(setting)) return simnet::OpenDemoNetwork();
  // A blank setting counts as "cups" here; the untouched setting is still what the file branch
  // receives.
  const QString servers = setting.trimmed().isEmpty() ? kMachineServer : setting;
  if (ipp::NamesPrintServers(servers)) return ipp::OpenIppNetwork(servers, cause);
  return simnet::OpenNetworkFile(setting, cause);
}

bool OpenChosenNetwork(QString* cause, const StatusLine& status) {
  const QString setting = qEnvironmentVariable("SPOOLWARDEN_NETWORK");
  std::unique_ptr<network::PrintNetwork> opened = OpenNetwork(setting, cause);
  if (!opened) {
    *cause = QStringLiteral("SPOOLWARDEN_NETWORK=%1: %2").arg(setting, *cause);
    return false;
  }
  const bool machine = setting.trimmed().isEmpty() || setting.trimmed() == kMachineServer;
  qCInfo(NetworkLog).noquote() << "The print network is"
                               << (machine                 ? QStringLiteral("this machine's CUPS server")
                                   : NamesTheDemo(setting) ? QStringLiteral("the built-in demo")
                                                           : setting);
  network::InstallNetwork(std::move(opened));
  if (machine) TellWhenSilent(kMachineServer, status);
  return true;
}
