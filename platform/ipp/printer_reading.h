#pragma once

#include "platform/network/print_network.h"

#include <cups/ipp.h>

#include <QString>

namespace ipp {

// The printer attributes a queue's state is read from.
extern const char* const kPrinterAttributes[];
extern const int kPrinterAttributeCount;

// A queue's state from the attributes of its printer (a Get-Printer-Attributes answer, or one
// printer of a listing), its queue and server named in `tree`. What a server does not send reads
// as empty, or as the usual state; a printer that sends no printer-name keeps `foundBy`, the name
// it was found by. Texts are safe to show and bounded.
network::QueueState PrinterState(ipp_t* attributes, const QString& tree, const QString& foundBy);

}  // namespace ipp
