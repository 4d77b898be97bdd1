#pragma once

#include "platform/network/print_network.h"
#include "platform/ui/tree_view.h"

#include <QString>
#include <QStringList>

// What a screen reader says of a tree node besides its text: the state that the node's picture
// or nothing at all shows.

// A job's state in words: what its server says beyond the status ("held for authentication")
// when it says more, else "printing", "ready" or "held", as its picture tells; for any other
// status, the network's own word for it.
QString JobNodeDescription(const QString& status, const QString& statusWord = {});

// How far a printing job has got, as its printer says: "page 3 of 10, 40% done, Printing page 3"
// ("page N" once a page is done, "of M" only when the total is known, the percentage of its media
// done, the printer's message); empty for a job that is not printing or of which nothing is known.
QString JobProgressText(const network::Job& job);

// Why a printer is as it is, in words: its reasons and its low supplies ("out of paper", "Black
// toner low (5%)").
QStringList QueueReasonPhrases(const network::QueueState& state);

// The tone of a queue's text: an error's while one of its printer's reasons is an error, else a
// warning's while one is a warning or a supply is low; plain otherwise. A reason that only reports
// leaves it plain, the printer's stop too: the picture and the words say those.
ui::Tone QueueTone(const network::QueueState& state);

// Whether a queue is paused, closed to new jobs, why, and how many jobs it has, as "paused, out of
// paper, 3 jobs"; an open queue without jobs is "no jobs".
QString QueueNodeDescription(bool paused, bool acceptsJobs, const QStringList& reasons, int jobs);
