#pragma once

#include <QString>

// What a screen reader says of a tree node besides its text: the state that the node's picture
// or nothing at all shows.

// A job's state in words: "printing", "ready" or "held", as its picture tells; for any other
// status, the network's own word for it.
QString JobNodeDescription(const QString& status);

// Whether a queue is paused, closed to new jobs, and how many jobs it has, as "paused, closed to
// new jobs, 3 jobs"; an open queue without jobs is "no jobs".
QString QueueNodeDescription(bool paused, bool acceptsJobs, int jobs);
