#pragma once

#include <QString>

#include <functional>
#include <map>
#include <tuple>

namespace ipp {

// A service as DNS-SD names it: the interface and protocol it was seen on, its instance name,
// its type ("_ipp._tcp" or "_ipps._tcp") and its domain. The same service seen on two interfaces,
// or over IPv4 and IPv6, is two of these.
struct ServiceKey {
  int interface = -1;
  int protocol = -1;
  QString name;
  QString type;
  QString domain;

  bool operator==(const ServiceKey&) const = default;
  bool operator<(const ServiceKey& other) const {
    return std::tie(interface, protocol, name, type, domain) <
           std::tie(other.interface, other.protocol, other.name, other.type, other.domain);
  }
};

// A service as its resolver found it.
struct ResolvedService {
  ServiceKey key;
  QString hostName;  // as DNS-SD spells it, escaped ("Print\032Room.local")
  QString address;   // numeric
  bool ipv6 = false;
  int port = 0;
  std::map<QString, QString> txt;  // its TXT record, keys in lower case
};

// Browses this network's IPP services, _ipp._tcp and _ipps._tcp, and resolves each one found.
class ServiceBrowser {
 public:
  struct Events {
    std::function<void(const ResolvedService&)> resolved;
    std::function<void(const ServiceKey&)> removed;
    // Once: everything the network answered the browse with so far has been told (both types
    // browsed and each service found resolved or given up), or nothing more can be browsed.
    std::function<void()> settled;
  };
  virtual ~ServiceBrowser() = default;
  // Begins to browse. The events come on a thread of the browser's, one at a time, until the
  // browser is destroyed. False, with the reason, when nothing can be browsed.
  virtual bool Start(Events events, QString* why) = 0;
};

}  // namespace ipp
