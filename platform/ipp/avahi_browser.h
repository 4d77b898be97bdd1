#pragma once

#include "platform/ipp/service_browser.h"

#include <memory>

namespace ipp {

// Browses with the Avahi daemon, reached over the system bus (DBUS_SYSTEM_BUS_ADDRESS, else the
// system's own), on a thread of Avahi's. Each service found gets a resolver that stays open, so
// that a change of its address or TXT record is told again. A daemon that goes away takes what it
// found along, and the browse begins again once a daemon is back on the bus.
class AvahiBrowser : public ServiceBrowser {
 public:
  AvahiBrowser();
  ~AvahiBrowser() override;
  AvahiBrowser(const AvahiBrowser&) = delete;
  AvahiBrowser& operator=(const AvahiBrowser&) = delete;

  bool Start(Events events, QString* why) override;

  struct Session;

 private:
  std::unique_ptr<Session> session_;
};

}  // namespace ipp
