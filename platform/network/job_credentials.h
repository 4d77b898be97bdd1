#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace network {

// One value a print server wants before it prints a job held for authentication, as its
// auth-info-required keyword names it ("username", "domain", "password"), with the label the
// question shows, the value given or offered, and whether it is shown as typed.
struct CredentialField {
  QString keyword;
  QString label;
  QString value;
  bool masked = false;

  bool operator==(const CredentialField&) const = default;
};

// The fields asked for a queue whose server wants `keywords`, in the server's order: the user
// name offered as `login`, the password masked. A queue that names none wants a user name and
// a password; "negotiate" is the user's Kerberos ticket, which no field asks for.
std::vector<CredentialField> CredentialFields(const QStringList& keywords, const QString& login);

// Whether the server takes the user's Kerberos ticket instead of values typed in.
bool WantsTicket(const QStringList& keywords);

// What the user is asked, in one question, for one job.
struct CredentialsRequest {
  QString server;  // as the user configured it
  QString queue;
  QString job;  // its number and name, safe to show
  std::vector<CredentialField> fields;
  int attempt = 1;  // 1 for the first question, 2 and 3 after the server refused what was given
};

// Asks the user; gives the fields with the values given, none when the user cancels. The shell
// installs a dialog; without one, every question is cancelled.
using CredentialsPrompt = std::function<std::optional<std::vector<CredentialField>>(const CredentialsRequest&)>;

void SetCredentialsPrompt(CredentialsPrompt prompt);
std::optional<std::vector<CredentialField>> AskCredentials(const CredentialsRequest& request);

// Overwrites the values given before their memory is given back.
void WipeValues(std::vector<CredentialField>& fields);

// The name the user logs in with, which a user name field offers.
QString LoginName();

// How often credentials are asked for one job before the server's refusal is final.
inline constexpr int kCredentialAttempts = 3;

// Asks `ask` for the fields of `request` and hands what was given to `send`, which tells whether
// the server took it; asks again after each refusal, kCredentialAttempts times in all, and wipes
// the values after each sending. Without fields (a Kerberos ticket) nothing is asked and one
// refusal is final. False when the user cancels; throws Failure when the server refused.
bool GiveCredentials(CredentialsRequest request, const CredentialsPrompt& ask,
                     const std::function<bool(const std::vector<CredentialField>& given)>& send);

// A job as the question and its failures name it: "7 (Payslips)".
QString JobNamed(const QString& id, const QString& description);

// The reasons the credentials of a job did not reach it, as every network words them.
QString NoLongerHeldText(const QString& job);
QString NoTicketText(const QString& server);

}  // namespace network
