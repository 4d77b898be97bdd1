#pragma once

// The requests that give a job held for authentication what its CUPS server wants: the queue's
// auth-info-required, the job as it is held now, CUPS-Authenticate-Job, and the watch that
// tells whether the server took what was sent.

#include "platform/ipp/ipp_connection.h"
#include "platform/ipp/queue_place.h"
#include "platform/network/job_credentials.h"

#include <chrono>
#include <optional>
#include <vector>

namespace ipp {

// The values the queue's server wants, in its order; none when it names none.
QStringList AuthInfoRequired(IppConnection& server, const QueuePlace& queue);

// The job as its server holds it now; none when the server has no such job.
std::optional<network::Job> ReadJobNow(IppConnection& server, const QueuePlace& queue, int id);

// Sends CUPS-Authenticate-Job with the values given as auth-info, in their order; with none, the
// connection answers the server's Negotiate challenge with the user's Kerberos ticket. The
// values go only over an encrypted connection or to this machine (the connection sees to that).
// Throws Failure with the reason when the server did not take the request; `job` names the job
// in it.
void SendAuthentication(IppConnection& server, const QueuePlace& queue, int id,
                        const std::vector<network::CredentialField>& given, const QString& job);

// How long the job is watched after the server took the credentials, and how often it is read.
struct AuthenticationWatch {
  std::chrono::milliseconds bound{10000};
  std::chrono::milliseconds period{250};
};

// Whether the server holds the job for authentication again, which is how CUPS refuses what it
// was given: the job is read until it prints, ends or is held otherwise, at most for the watch's
// bound; a job that waits for a stopped printer, or is still waiting at the bound, is not held.
bool HeldAgain(IppConnection& server, const QueuePlace& queue, int id, AuthenticationWatch watch = {});

}  // namespace ipp
