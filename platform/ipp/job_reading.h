#pragma once

#include "platform/ipp/move_plan.h"
#include "platform/network/print_network.h"

#include <cups/cups.h>

#include <optional>
#include <vector>

namespace ipp {

// The job attributes a snapshot asks for: only those that the job objects show.
extern const char* const kJobAttributes[];
extern const int kJobAttributeCount;

// A text of an answer as the windows show it at the longest, safe to show; the rest of what the
// server sent is not kept. The empty text for a value of no text type.
QString ShownText(ipp_attribute_t* attribute);
// Whether a value stands where the server put it: an attribute it left out, or sent as "no value"
// or "unknown", is withheld.
bool Withheld(ipp_attribute_t* attribute);
// A job's reason keywords, safe to show; a job has a few, what goes beyond is not kept.
QStringList ShownReasons(ipp_attribute_t* attribute);

// The jobs of a Get-Jobs answer, in the answer's order. Owners are named in `tree`. What a job
// keeps is bounded whatever the server sends: texts are cut to the longest line a window shows,
// of the states' reasons at most a few are kept, and a value of the wrong type counts
// as not sent (a job without a numeric id is left out).
std::vector<network::Job> ReadJobs(ipp_t* answer, const QString& tree);

// The queue a URI of a CUPS server names: the NAME of a path /printers/NAME or /classes/NAME,
// whatever host and port it names the server by (a server names itself by its own host name).
// Empty for a value of another type or another path.
QString QueueOfUri(ipp_attribute_t* attribute);

// What a read of a server's root asks of each job besides kJobAttributes: the queue it is in.
extern const char* const kJobQueueAttribute;

// A job of a Get-Jobs answer about a whole server, with the queue its job-printer-uri names (empty
// when it names none).
struct ServerJob {
  QString queue;
  network::Job job;
};
std::vector<ServerJob> ReadServerJobs(ipp_t* answer, const QString& tree);

// How a job ended, read from its job-id (an event's notify-job-id), job-state,
// job-state-reasons and job-impressions-completed wherever a server sends them (a job event, a job's attributes): attribute by attribute, then Finish, which
// gives none when the job has not ended or its id is no job's.
class JobEndReader {
 public:
  void Read(ipp_attribute_t* attribute);
  std::optional<network::JobEnd> Finish() const;

 private:
  int id_ = 0;
  int state_ = 0;
  int pages_ = 0;
  QStringList reasons_;
};

// How the job of a Get-Job-Attributes answer ended; none when it has not.
std::optional<network::JobEnd> ReadJobEnd(ipp_t* answer);

// The queue's order from a Get-Jobs answer of job-id and job-priority: the jobs by id, in the
// answer's order, with their priorities.
std::vector<QueuedJob> ReadJobOrder(ipp_t* answer);

}  // namespace ipp
