#pragma once

#include "platform/simnet/sim_network.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace simnet {

// Reads a network description (JSON, see docs/simulated-network.md). Gives none and a message
// that says where the description is wrong.
std::unique_ptr<SimNetwork> ParseNetwork(const QByteArray& json, QString* error);

// A network described by a file; one whose description asks for it is live (its print servers
// print and new jobs arrive).
std::unique_ptr<network::PrintNetwork> OpenNetworkFile(const QString& path, QString* error);

// The built-in demo network, live.
std::unique_ptr<network::PrintNetwork> OpenDemoNetwork();

}  // namespace simnet
