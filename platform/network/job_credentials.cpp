/*
 * Works out which values a print server wants for a held job, asks for them through an installed
 * prompt, and repeats the question while the server refuses. CredentialFields turns the server's
 * keywords into fields, and GiveCredentials runs the loop of asking, sending and wiping around two
 * callbacks, so it knows neither the dialog nor the protocol. An empty list of fields stands for a
 * Kerberos ticket throughout.
 */
#include "platform/network/job_credentials.h"

#include "platform/network/print_network.h"
#include "platform/network/server_wait.h"

#include <pwd.h>
#include <unistd.h>

namespace network {
namespace {

// Made on first use, so a prompt can be set whatever the order in which static objects are
// initialised.
CredentialsPrompt& Installed() {
  static CredentialsPrompt prompt;
  return prompt;
}

CredentialField FieldOf(const QString& keyword, const QString& login) {
  if (keyword == QLatin1String("username")) return {keyword, QStringLiteral("&User name:"), login, false};
  if (keyword == QLatin1String("domain")) return {keyword, QStringLiteral("&Domain:"), {}, false};
  if (keyword == QLatin1String("password")) return {keyword, QStringLiteral("&Password:"), {}, true};
  // A value the program does not know may be as secret as a password.
  return {keyword, keyword + QLatin1Char(':'), {}, true};
}

}  // namespace

bool WantsTicket(const QStringList& keywords) { return keywords.contains(QLatin1String("negotiate")); }

std::vector<CredentialField> CredentialFields(const QStringList& keywords, const QString& login) {
  std::vector<CredentialField> fields;
  // "negotiate" wins over whatever else is listed: even with "username" beside it the result is
  // empty, which GiveCredentials takes as the ticket case.
  if (WantsTicket(keywords)) return fields;
  for (const QString& keyword : keywords)
    if (keyword != QLatin1String("none")) fields.push_back(FieldOf(keyword, login));
  // Reached with no keywords or with "none" alone; both fall back to a user name and a password,
  // since an empty list would mean a ticket.
  if (fields.empty())
    for (const char* keyword : {"username", "password"}) fields.push_back(FieldOf(QLatin1String(keyword), login));
  return fields;
}

void SetCredentialsPrompt(CredentialsPrompt prompt) { Installed() = std::move(prompt); }

std::optional<std::vector<CredentialField>> AskCredentials(const CredentialsRequest& request) {
  if (!Installed()) return std::nullopt;
  const WaitPause asking;
  return Installed()(request);
}

void WipeValues(std::vector<CredentialField>& fields) {
  for (CredentialField& field : fields) {
    field.value.fill(QChar(u'\0'));
    field.value.clear();
  }
}

QString LoginName() {
  // Goes by the effective user id; a user without a passwd entry gives an empty name.
  const passwd* user = getpwuid(geteuid());
  return user ? QString::fromLocal8Bit(user->pw_name) : QString();
}

// `request` is a copy, so the attempt number and the values offered again stay in here.
bool GiveCredentials(CredentialsRequest request, const CredentialsPrompt& ask,
                     const std::function<bool(const std::vector<CredentialField>& given)>& send) {
  const int attempts = request.fields.empty() ? 1 : kCredentialAttempts;
  for (request.attempt = 1; request.attempt <= attempts; ++request.attempt) {
    std::vector<CredentialField> given;
    if (!request.fields.empty()) {
      std::optional<std::vector<CredentialField>> answer = ask(request);
      if (!answer) return false;
      given = std::move(*answer);
    }
    bool taken = false;
    try {
      taken = send(given);
    } catch (...) {
      // An exception from `send` is no refusal: it ends the loop at once, and the values are wiped
      // on this way out too.
      WipeValues(given);
      throw;
    }
    // What was typed in the open fields is offered again; nothing masked is kept.
    for (std::size_t at = 0; at < request.fields.size() && at < given.size(); ++at)
      if (!request.fields[at].masked) request.fields[at].value = given[at].value;
    WipeValues(given);
    if (taken) return true;
  }
  // Only refusals lead here: one `send` without fields, or three questions each answered and
  // turned down.
  if (request.fields.empty())
    throw Failure(QStringLiteral("The print server %1 refused your Kerberos ticket for job %2.")
                      .arg(request.server, request.job));
  throw Failure(QStringLiteral("The print server %1 refused the credentials for job %2 %3 times.")
                    .arg(request.server, request.job)
                    .arg(attempts));
}

QString JobNamed(const QString& id, const QString& description) {
  // Both values go in with one call, so a job named "Report %1" keeps its "%1" as text.
  return QStringLiteral("%1 (%2)").arg(id, description);
}

QString NoLongerHeldText(const QString& job) {
  return QStringLiteral("Job %1 is no longer held for authentication: it was released or cancelled meanwhile.")
      .arg(job);
}

QString NoTicketText(const QString& server) {
  return QStringLiteral("The print server %1 asks for a Kerberos ticket, and none was found: kinit obtains one.")
      .arg(server);
}

}  // namespace network
