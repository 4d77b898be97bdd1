#pragma once

#include "platform/network/print_network.h"

#include <QString>

#include <memory>

namespace ipp {

// Whether a SPOOLWARDEN_NETWORK value names print servers rather than a network file.
bool NamesPrintServers(const QString& setting);

// The print servers that the setting names as one network; none, with the reason, when the
// setting cannot be used.
std::unique_ptr<network::PrintNetwork> OpenIppNetwork(const QString& setting, QString* cause);

}  // namespace ipp
