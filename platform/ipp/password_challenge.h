#pragma once

#include "platform/ipp/exchange_state.h"
#include "platform/ipp/read_credentials.h"
#include "platform/network/password_prompt.h"

#include <cups/cups.h>

#include <QString>

#include <functional>
#include <optional>

namespace ipp {

// How the user is asked for a password.
using PasswordAsker = std::function<std::optional<network::PasswordAnswer>(const network::PasswordRequest&)>;

// What a request does, read or command: a read may send the password kept for reading, and keep
// one the user gives; for a command a password is asked each time.
bool IsRead(ipp_op_t operation);

// What answering a challenge needs of the connection it came on.
class ChallengedConnection {
 public:
  virtual http_t* Http() = 0;
  // Makes the connection again, encrypted when asked; false, with the cause in the exchange, when
  // it cannot.
  virtual bool Reconnect(bool encrypted) = 0;
  // Starts the bound of the answer now awaited; the time the user takes to answer is not the
  // server's, and has none.
  virtual void AllowAnswer(double seconds) = 0;
  virtual void AwaitUser() = 0;

 protected:
  ~ChallengedConnection() = default;
};

// Where a password comes from, and how long the server may take to check it.
struct PasswordSources {
  const QString& tree;
  ReadCredentials* kept;       // the password kept for reading this server, when there is one
  const PasswordAsker& asker;  // the user, unless empty: then through the password prompt
  double checkSeconds;
  bool announced = false;      // the server was found by its announcement, not named by the user
  const char* resource = "/";  // where the request went
};

// After the server asked for a password: whether the request may go again, with credentials:
// first what libcups proves of the user on this machine by itself, as the CUPS tools do (the
// local socket's credentials, the server's local certificate), then the kept password, or one the
// user gives, sent once per answer; to a server that takes only Kerberos, the user's ticket, which
// libcups makes. When it may not, the exchange says why.
bool AnswerChallenge(ExchangeState& exchange, ChallengedConnection& connection, const PasswordSources& sources);

// Whether the request carries credentials of its own (auth-info), which go to another machine
// only encrypted.
bool CarriesCredentials(ipp_t* request);

// Whether a password or credentials may go over the connection as it is: encrypted, or to a
// server of this machine that the user named (one that only its announcement named may be any
// program of this machine).
bool FitForCredentials(http_t* http, bool announced);

// Before the first try of a read: the password kept for reading its server goes with it, as
// libcups sends what a server once took with each later request, so that a read costs one request
// and not a refusal and another. Only over a connection fit for it as it is; over another the
// server's challenge brings it as before, once the connection is made fit.
void OfferKept(ExchangeState& exchange, ChallengedConnection& connection, const PasswordSources& sources);

}  // namespace ipp
