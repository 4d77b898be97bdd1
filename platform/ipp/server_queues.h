#pragma once

#include "platform/ipp/ipp_connection.h"
#include "platform/ipp/queue_place.h"

#include <QString>

#include <mutex>
#include <optional>
#include <vector>

namespace ipp {

// What a print server is, found by one probe: a CUPS server, or a printer's own IPP service (IPP
// Everywhere), which knows no CUPS-Get-Printers.
enum class ServerKind { Cups, Printers };

// The queues of one print server and where each is reached, shared by the connections that reach
// the server from different threads. A CUPS server lists its queues itself; on a printer's own
// service the queues are its print services: the one at /ipp/print and, where the server offers
// the system service, each printer that Get-Printers on /ipp/system lists. The kind is asked once;
// a printer's services are asked again for each listing and for a queue not found among them.
// Nothing waits for a server with the lock held. Every call may throw network::Failure.
class ServerQueues {
 public:
  // The queues' names, in the server's spelling; browsing asks them without a password.
  std::vector<QString> Names(IppConnection& server, Passwords passwords = Passwords::Asked);
  // Where the queue named `printer` (in any case) is.
  QueuePlace Find(IppConnection& server, const QString& printer);
  // None until a probe found it.
  std::optional<ServerKind> Kind();

 private:
  // The names CUPS-Get-Printers gives; none when the server does not know that operation.
  static std::optional<std::vector<QString>> CupsNames(IppConnection& server, Passwords passwords);
  // A printer's print services, as it lists them now.
  std::vector<QueuePlace> Discover(IppConnection& server, Passwords passwords = Passwords::Asked);
  std::optional<QueuePlace> Known(const QString& printer);

  std::mutex mutex_;
  std::optional<ServerKind> kind_;
  std::vector<QueuePlace> services_;  // of a printer, as last discovered
};

// The print services a Get-Printer-Attributes or Get-Printers answer describes, one per printer
// group with a printer-name; `path` stands for a printer that names no printer-uri-supported
// (none: such a printer is left out).
std::vector<QueuePlace> ServicesOf(ipp_t* answer, const QByteArray& path);

}  // namespace ipp
