/*
 * Holds the process's one network and forwards free functions to it. The forwarding functions do
 * nothing, or answer empty, while none is installed, whereas Network throws.
 */
#include "platform/network/print_network.h"

#include "platform/network/nds_path.h"

namespace network {
namespace {
std::unique_ptr<PrintNetwork>& Installed() {
  static std::unique_ptr<PrintNetwork> network;
  return network;
}
}  // namespace

// A network that does not override this throws for every job; returning false would say that the
// user gave nothing.
bool PrintNetwork::AuthenticateJob(const QString& queue, const QString& id) {
  throw Failure(
      QStringLiteral("The print queue %1 holds no job for authentication: job %2 cannot be given credentials.")
          .arg(queue, id));
}

PrintNetwork& Network() {
  if (!Installed()) throw Failure(QStringLiteral("No print network is available."));
  return *Installed();
}

bool HasNetwork() { return Installed() != nullptr; }

// The network installed before is destroyed here, so references obtained from Network must not be
// kept across this call.
void InstallNetwork(std::unique_ptr<PrintNetwork> network) { Installed() = std::move(network); }

void FreshenReads(std::chrono::milliseconds nextPass) {
  if (HasNetwork()) Network().Freshen(nextPass);
}

void FindTreesOf(const QStringList& queues) {
  if (HasNetwork()) Network().FindTrees(queues);
}

void ReadQueuesAhead(const QStringList& queues) {
  if (HasNetwork()) Network().ReadAhead(queues);
}

void ForgetQueue(const QString& queue) {
  if (HasNetwork()) Network().Forget(queue);
}

QString CertificateOfTree(const QString& tree) { return HasNetwork() ? Network().CertificateOf(tree) : QString(); }

QString CertificateOfQueue(const QString& queue) {
  // Text that is no NDS path has no tree to ask about and gives an empty answer.
  const std::optional<NdsPath> path = ParseNdsPath(queue);
  return path ? CertificateOfTree(path->tree) : QString();
}

}  // namespace network
