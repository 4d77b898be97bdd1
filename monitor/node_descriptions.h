#pragma once

#include "platform/network/print_network.h"

#include <QString>
#include <QStringList>

// What a screen reader says of a tree node besides its text: the state that the node's picture
// or nothing at all shows.

// A job's state in words: what its server says beyond the status ("held for authentication")
// when it says more, else "printing", "ready" or "held", as its picture tells; for any other
// status, the network's own word for it.
QString JobNodeDescription(const QString& status, const QString& statusWord = {});

// Why a printer is as it is, in words: its reasons and its low supplies ("out of paper", "Black
// toner low (5%)").
QStringList QueueReasonPhrases(const network::QueueState& state);

// Whether a queue is paused, closed to new jobs, why, and how many jobs it has, as "paused, out of
// paper, 3 jobs"; an open queue without jobs is "no jobs".
QString QueueNodeDescription(bool paused, bool acceptsJobs, const QStringList& reasons, int jobs);
