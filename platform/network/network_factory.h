#pragma once

#include <QString>

namespace network {

// Opens the print network that SPOOLWARDEN_NETWORK names and installs it: unset or "demo" the
// built-in demo network, "cups" or ipp:// and ipps:// addresses the print servers over IPP,
// otherwise a network description file. Gives false and the reason when the
// setting cannot be used.
bool OpenConfiguredNetwork(QString* cause);

}  // namespace network
