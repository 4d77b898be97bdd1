#pragma once

#include "platform/ipp/read_credentials.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <optional>
#include <string>

namespace ipp {

// Why a request got no answer when the server asked for what it cannot give: a password (not
// asked, cancelled, refused, no longer taken, unencrypted to another machine or to a server only
// its announcement named, asked in an unknown way), encryption (for a password or for credentials
// the request carries), or a Kerberos ticket (none, refused); or the server's certificate is not
// trusted, and nothing was sent.
enum class Ending {
  None,
  NotAsked,
  Cancelled,
  Refused,
  KeptRefused,
  PasswordNotEncrypted,
  PasswordNotEncryptedToAnnounced,
  CredentialsNotEncrypted,
  UnknownScheme,
  NotEncrypted,
  NoTicket,
  TicketRefused,
  Untrusted
};

// What one exchange with a server has met, from its request to its answer. Each exchange has a
// value of its own, made when it starts and gone when it ends: nothing of one request (a name
// offered, a password's attempts, a cause) can reach the next.
struct ExchangeState {
  ExchangeState() = default;
  ExchangeState(const ExchangeState&) = delete;
  ExchangeState& operator=(const ExchangeState&) = delete;
  ~ExchangeState() {
    Wipe(keptSent);
    if (given) Wipe(given->basic);
  }

  // Its password questions.
  bool mayAsk = false;                          // the user may be asked for a password
  bool reading = false;                         // a read, which may send the password kept for reading, and keep one
  std::string offeredUser;                      // the name a password question offers, and the one the answer gave
  bool sentKept = false;                        // the kept password went with this request
  QByteArray keptSent;                          // which one
  std::optional<ReadCredentials::Given> given;  // given by the user for this read, kept once taken
  int passwordAttempts = 0;
  bool challenged = false;  // libcups met a password challenge while sending
  // libcups' local proof of who the user is went with the request (tried once); the challenge it
  // answered, which a refusal of that proof (403) does not repeat.
  bool localTried = false;
  bool localSent = false;
  QByteArray localChallenge;
  bool ticketSent = false;  // libcups answered a Negotiate challenge with the user's Kerberos ticket

  // Its wait and how it ended.
  int endingsAtStart = 0;     // the ends of waits asked for before it began: only later ones end it
  QDeadlineTimer deadline;    // of the answer now awaited
  double allowedSeconds = 0;  // its bound
  bool timedOut = false;
  bool answerBegan = false;     // the server began to answer (its status came)
  bool leftOver = false;        // bytes came past the answer's end: the connection is closed
  bool headUnreadable = false;  // the answer's head went past its bound or was no HTTP: no status came
  bool broken = false;          // the server reset or closed the connection before it answered
  Ending ending = Ending::None;
  QString failure;  // why no answer came
};

}  // namespace ipp
