#pragma once

#include <cups/ipp.h>

#include <QByteArray>
#include <QString>

#include <set>

namespace ipp {

// Where one queue of a server is reached. A CUPS queue stands at /printers/NAME, offers every
// operation and takes each request at the resource CUPS keeps for its kind (its policies differ
// by resource); a printer's own print service stands at the path it names and takes every request
// there, offering only the operations it lists.
struct QueuePlace {
  QString name;           // the server's spelling
  QByteArray path;        // of the queue's printer-uri, not encoded
  QByteArray resource;    // the same, encoded, for the printer's own requests
  bool own = false;       // a printer's own print service
  std::set<int> offered;  // its operations-supported

  bool Offers(ipp_op_t operation) const { return !own || offered.count(operation) > 0; }
  // The resource a request goes to: the printer's own, or `cups` on a CUPS server.
  const char* Resource(const char* cups) const { return own ? resource.constData() : cups; }
};

// A queue of a CUPS server.
QueuePlace CupsQueue(const QString& name);

}  // namespace ipp
