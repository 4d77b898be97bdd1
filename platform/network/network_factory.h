#pragma once

#include <QString>

namespace network {

// Opens the print network that SPOOLWARDEN_NETWORK names and installs it: unset or "demo" the
// built-in demo network, otherwise a network description file. Gives false and the reason when the
// setting cannot be used.
bool OpenConfiguredNetwork(QString* cause);

}  // namespace network
