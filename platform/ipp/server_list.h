#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace ipp {

// One configured print server; it is the directory tree named `tree`.
struct ServerAddress {
  QString host;  // a host name or address, or the path of a local socket
  int port = 631;
  bool tls = false;
  QString tree;
  // Found by its announcement on this network, not named by the user. An announcement proves
  // nothing: no password goes to such a server unencrypted, not even on this machine.
  bool announced = false;

  bool operator==(const ServerAddress&) const = default;
};

// The servers that a setting names: "cups" for the server libcups uses by default, or
// "ipp://host[:port]" and "ipps://host[:port]" addresses separated by commas. None, with the
// reason, when the setting names no server or names one badly. Trees are named by host, with
// the port when it is not 631; the same server twice is refused.
std::optional<std::vector<ServerAddress>> ParseServerList(const QString& setting, QString* cause);

// The tree name of a server.
QString TreeName(const QString& host, int port);

}  // namespace ipp
