#pragma once

#include "platform/ipp/server_list.h"
#include "platform/ipp/service_browser.h"

#include <QStringList>

#include <map>
#include <vector>

namespace ipp {

// A print server or printer that this network announces, as one directory tree.
struct AnnouncedTree {
  ServerAddress address;  // reached at the resolved address; the tree is named by host and port
  // A CUPS server, whose tree holds the queues it announces; else a printer's own service (or a
  // printer application's), whose queues it tells itself.
  bool cupsServer = false;
  QStringList queues;  // a CUPS server's announced queues, in the order found

  bool operator==(const AnnouncedTree&) const = default;
};

// What the IPP services resolved so far make of trees. One service is often seen several times:
// on each interface, over IPv4 and IPv6, and under both ipp and ipps. Those are one service (the
// same UUID, or without one the same host, port and resource), reached the way its best sighting
// says: ipps before ipp, IPv4 before IPv6 (whose link-local addresses need an interface). The
// services of one host and port are one tree.
class AnnouncedTrees {
 public:
  void Resolved(const ResolvedService& service);
  void Removed(const ServiceKey& key);
  // In the order they were first found.
  std::vector<AnnouncedTree> Trees() const;

 private:
  struct Sighting {
    ResolvedService service;
    quint64 order;
  };
  std::map<ServiceKey, Sighting> seen_;
  quint64 next_ = 0;
};

// A DNS-SD name as it is shown: "\032" and the like give their characters again.
QString UnescapedDnsName(const QString& escaped);

}  // namespace ipp
