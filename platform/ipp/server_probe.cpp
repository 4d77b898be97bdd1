/*
 * Pings a print server once from a worker thread and turns a transport failure into a signal.
 * Destruction sets a flag, interrupts the connection, then joins the thread.
 */
#include "platform/ipp/server_probe.h"

namespace ipp {

ServerProbe::ServerProbe(const ServerAddress& server, QObject* parent)
    : QObject(parent), connection_(server, Deadlines{}, Waiter::Probe) {}

void ServerProbe::Start() {
  thread_ = std::thread([this] {
    try {
      connection_.Ping();
    } catch (const TransportFailure& failure) {
      if (!ending_) emit Silent(Shown(connection_.Address()), failure.Message());
    }
  });
}

ServerProbe::~ServerProbe() {
  // Set before the interrupt, so that the failure it causes is not reported.
  ending_ = true;
  connection_.Interrupt();
  if (thread_.joinable()) thread_.join();
}

QString ServerProbe::Shown(const ServerAddress& server) {
  return server.port == 0 ? server.host : QStringLiteral("%1:%2").arg(server.host).arg(server.port);
}

}  // namespace ipp
