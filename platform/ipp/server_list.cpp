#include "platform/ipp/server_list.h"

#include <cups/cups.h>

#include <QUrl>

namespace ipp {
namespace {

constexpr int kIppPort = 631;

// The server libcups would use without being told: CUPS_SERVER, client.conf or the local socket.
ServerAddress DefaultServer() {
  ServerAddress server;
  server.host = QString::fromUtf8(cupsServer());
  server.port = server.host.startsWith(QLatin1Char('/')) ? 0 : ippPort();
  server.tls = cupsEncryption() == HTTP_ENCRYPTION_ALWAYS;
  // A local socket has no host name to show; it is this machine.
  server.tree = server.port == 0 ? QStringLiteral("localhost") : TreeName(server.host, server.port);
  return server;
}

std::optional<ServerAddress> ParseAddress(const QString& text, QString* cause) {
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  const bool pathless = url.path().isEmpty() || url.path() == QLatin1String("/");
  if (!url.isValid() || (scheme != QLatin1String("ipp") && scheme != QLatin1String("ipps")) || url.host().isEmpty() ||
      !pathless || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()) {
    *cause = QStringLiteral("\"%1\" is not a print server address of the form ipp://host[:port] "
                            "or ipps://host[:port].")
                 .arg(text);
    return std::nullopt;
  }
  ServerAddress server;
  server.host = url.host();
  server.port = url.port(kIppPort);
  // Port 0 is no port a server listens on; inside this program it stands for the local socket.
  if (server.port == 0) {
    *cause = QStringLiteral("\"%1\" names port 0, on which no print server can be reached.").arg(text);
    return std::nullopt;
  }
  server.tls = scheme == QLatin1String("ipps");
  // An IPv6 address keeps its brackets in the tree name, so that the port stays apart.
  const QString shown = server.host.contains(QLatin1Char(':')) ? "[" + server.host + "]" : server.host;
  server.tree = TreeName(shown, server.port);
  return server;
}

}  // namespace

QString TreeName(const QString& host, int port) {
  return port == kIppPort ? host : QStringLiteral("%1:%2").arg(host).arg(port);
}

std::optional<std::vector<ServerAddress>> ParseServerList(const QString& setting, QString* cause) {
  std::vector<ServerAddress> servers;
  if (setting.trimmed() == QLatin1String("cups")) {
    servers.push_back(DefaultServer());
    return servers;
  }
  for (const QString& item : setting.split(QLatin1Char(','))) {
    const QString text = item.trimmed();
    if (text.isEmpty()) continue;
    std::optional<ServerAddress> server = ParseAddress(text, cause);
    if (!server) return std::nullopt;
    for (const ServerAddress& earlier : servers)
      if (earlier.tree.compare(server->tree, Qt::CaseInsensitive) == 0) {
        *cause = QStringLiteral("The print server %1 is named twice.").arg(server->tree);
        return std::nullopt;
      }
    servers.push_back(std::move(*server));
  }
  if (servers.empty()) {
    *cause = QStringLiteral("No print server is named.");
    return std::nullopt;
  }
  return servers;
}

}  // namespace ipp
