#pragma once

#include "platform/ipp/exchange_state.h"

#include <cups/http.h>

#include <QString>

namespace ipp {

// How a request that failed is told: from what it met, without the connection, so that every
// wording can be tried without a server.

// EMFILE or ENFILE when no socket can be made now for want of files (libcups tells such a socket
// as a host that is down); 0 when one can.
int LackOfFiles();
// A text of libcups or of the system as a cause, unless it says nothing: then `otherwise`.
QString Said(const char* text, const QString& otherwise);
// What a failed call on the connection met (an errno), named by what happened.
QString CauseOf(int error);
// An HTTP status other than success, with its number: the server's word for it may be unknown.
QString HttpCause(http_status_t status);
// The head of an answer went on past `bound` bytes, and was cut off there.
QString LongHeadCause(long long bound);
// A line of an answer's head that libcups could not take: no HTTP, or longer than it reads.
QString UnreadableHeadCause();

// A failure and its kind: the kind says which exception carries it.
struct WordedFailure {
  enum class Kind {
    Transport,    // no answer came
    Password,     // a password the request could not give
    HttpRefusal,  // refused over HTTP before any IPP answer
    Untrusted,    // nothing was sent: the server's certificate is not trusted
  };
  Kind kind = Kind::Transport;
  QString text;
};

// The wait for the server `tree` was ended from elsewhere (Close, a queue that left).
QString EndedText(const QString& tree);
// The server's name has no address; `reason` is the resolver's.
QString NotFoundText(const QString& tree, const QString& reason);
// The connection could not be made: `error` is what the socket met (EMFILE or ENFILE: no socket
// could be made for want of files), `timedOut` whether the bound of `connectMs` passed first.
QString UnreachableText(const QString& tree, int error, bool timedOut, int connectMs);
// The server answered that it does not speak this program's version of IPP; `said` is its word.
QString OtherVersionText(const QString& tree, const QString& said);
// A request that reached the server and got no answer: `status` is the HTTP status last read.
WordedFailure NoAnswerFailure(const QString& tree, const ExchangeState& exchange, http_status_t status);

}  // namespace ipp
