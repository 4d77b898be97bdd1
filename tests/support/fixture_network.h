#pragma once

#include "platform/simnet/sim_network.h"

#include <QByteArray>

namespace testing_support {

// Installs a still simulated network as the process's network and gives it for scripting; it
// lives until the next one is installed. The tree "T" holds ACME with SALES: Q1 with three jobs
// (Ready, Printing, User Hold), Q2 (empty) below ACME, and the preferred tree is T.
simnet::SimNetwork& InstallFixtureNetwork();
// An empty still network.
simnet::SimNetwork& InstallEmptyNetwork();
// A network from a JSON description.
simnet::SimNetwork& InstallNetworkFromJson(const QByteArray& json);

// A job for scripting.
network::Job MakeJob(const QString& id, const QString& owner, const QString& description,
                     const QString& status = QStringLiteral("Ready"), int flags = 0);

inline const QString kQ1 = QStringLiteral("NDS:\\\\T\\ACME\\SALES\\Q1");
inline const QString kQ2 = QStringLiteral("NDS:\\\\T\\ACME\\Q2");

}  // namespace testing_support
