#pragma once

#include "platform/network/print_network.h"

#include <QString>

#include <functional>
#include <memory>

// The print network that a SPOOLWARDEN_NETWORK value names: empty, this machine's CUPS server as
// the CUPS tools find it (CUPS_SERVER, client.conf, the local socket); "demo", the built-in demo
// network; "cups" or ipp:// and ipps:// addresses, those print servers; anything else, the path of
// a network description file. None, with the reason, when the value cannot be used.
std::unique_ptr<network::PrintNetwork> OpenNetwork(const QString& setting, QString* cause);

// Shows a line in the main window's status line, on the window's thread.
using StatusLine = std::function<void(const QString& text)>;

// Opens the network that the environment's SPOOLWARDEN_NETWORK names and makes it the process's
// network. This machine's own server is then asked, on a thread, whether it answers; when it does
// not, `status` is told so once. False, with the reason, when the setting cannot be used.
bool OpenChosenNetwork(QString* cause, const StatusLine& status);
