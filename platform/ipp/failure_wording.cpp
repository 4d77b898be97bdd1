/*
 * Words the failures of reaching and asking a print server as sentences for the user. Small
 * helpers turn an errno value, an HTTP status or a library's text into a cause, and the larger
 * functions set that cause into a sentence that names the server. NoAnswerFailure also sorts a
 * failed exchange into a kind, by what its ExchangeState recorded. Nothing is kept between calls;
 * apart from LackOfFiles, which tries the system itself, the results follow from the arguments.
 */
#include "platform/ipp/failure_wording.h"

#include "platform/network/job_credentials.h"
#include "text/safe_text.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ipp {

// Finds out whether the process or the machine is out of file descriptors by opening a local
// socket, which involves no server. Gives EMFILE or ENFILE, the values UnreachableText words
// apart, and 0 when a socket can be made. It tells how things stand at the call, so it is of use
// only right after the failure it is to explain.
int LackOfFiles() {
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe >= 0) {
    close(probe);
    return 0;
  }
  // Any other reason for the probe to fail says nothing about open files and counts as 0.
  return errno == EMFILE || errno == ENFILE ? errno : 0;
}

// Gives a library's text made fit to show, or `otherwise` where it tells nothing: null, blank, or
// a filler such as "Success" or "Unknown error 9999". The fillers are compared after trimming and
// cleaning, so stray blanks around them do not let them through.
QString Said(const char* text, const QString& otherwise) {
  const QString said = text::SafeText(QString::fromUtf8(text ? text : "").trimmed());
  if (said.isEmpty() || said == QLatin1String("Success") || said == QLatin1String("Unknown") ||
      said.startsWith(QLatin1String("Unknown error")))
    return otherwise;
  return said;
}

// Words an errno value as the part of a sentence that goes after a colon or in brackets. The usual
// connection errors have wording of their own; others take the system's text, and a number the
// system does not know, such as 9999, becomes "system error 9999".
QString CauseOf(int error) {
  switch (error) {
    case 0:
    // 0 means that no error was recorded, and is told like a write to a closed connection.
    case EPIPE: return QStringLiteral("the server closed the connection");
    case ECONNRESET: return QStringLiteral("the server reset the connection");
    case ECONNREFUSED: return QStringLiteral("the server refused the connection");
    // What libcups gives for a connection refused, or reset as soon as it was taken.
    case EHOSTDOWN: return QStringLiteral("the connection was refused or reset");
    case ETIMEDOUT: return QStringLiteral("the connection timed out");
    default: return Said(std::strerror(error), QStringLiteral("system error %1").arg(error));
  }
}

// The number is given even when libcups has a word for it: 403 becomes "HTTP status 403,
// Forbidden", and a status without a word is its number alone.
QString HttpCause(http_status_t status) {
  const QString word = Said(httpStatus(status), {});
  return word.isEmpty() ? QStringLiteral("HTTP status %1").arg(static_cast<int>(status))
                        : QStringLiteral("HTTP status %1, %2").arg(static_cast<int>(status)).arg(word);
}

// `bound` is in bytes and divided as whole numbers: 65536 gives 64 KiB, and a remainder is
// dropped.
QString LongHeadCause(long long bound) {
  return QStringLiteral("the header of its answer goes on past %1 KiB").arg(bound / 1024);
}

// libcups reads a header line into 32 KiB.
QString UnreadableHeadCause() {
  return QStringLiteral("a line of its answer's header is not HTTP or longer than 32 KiB");
}

QString EndedText(const QString& tree) { return QStringLiteral("The wait for %1 was ended.").arg(tree); }

// Both texts go in with one arg call, so a "%2" within the server's name is not taken for the
// place of the reason.
QString NotFoundText(const QString& tree, const QString& reason) {
  return QStringLiteral("The print server %1 cannot be found: %2").arg(tree, reason);
}

// Words a failed connection attempt. The order of the tests matters: a lack of files is told
// first, even if the time ran out as well, then a timeout, and what is left goes to CauseOf.
// `connectMs` is the time that was allowed, not the time that passed.
QString UnreachableText(const QString& tree, int error, bool timedOut, int connectMs) {
  // The server is not to blame: no socket could be made for it.
  if (error == EMFILE)
    return QStringLiteral("No connection to the print server %1 could be made: this program has as many files open "
                          "as the system lets it (too many open files).")
        .arg(tree);
  if (error == ENFILE)
    return QStringLiteral("No connection to the print server %1 could be made: this machine has as many files open "
                          "as it can (too many open files in the system).")
        .arg(tree);
  // Divided by 1000.0 to keep fractions: 2500 ms reads as 2.5 seconds, 30000 as 30.
  if (error == ETIMEDOUT || timedOut)
    return QStringLiteral("The print server %1 did not answer within %2 seconds.").arg(tree).arg(connectMs / 1000.0);
  // libcups gives "Host is down" for a refused or reset connection too (see CauseOf).
  return QStringLiteral("The print server %1 refuses connections or is not running (%2).").arg(tree, CauseOf(error));
}

QString OtherVersionText(const QString& tree, const QString& said) {
  return QStringLiteral("The print server %1 speaks another version of IPP than this program (%2).").arg(tree, said);
}

// Picks the sentence and kind for an exchange that brought no usable answer, the most specific
// cause first: a recorded ending, then a timeout, then an HTTP refusal, then whatever cause is
// left. An exchange can meet several of these at once, a 401 status and a cancelled password for
// instance, and only the first match is told.
WordedFailure NoAnswerFailure(const QString& tree, const ExchangeState& exchange, http_status_t status) {
  using Kind = WordedFailure::Kind;
  // Several sentences below have a place for the cause, which must not stay empty when none was
  // recorded.
  const QString cause = exchange.failure.isEmpty() ? QStringLiteral("no cause was found") : exchange.failure;
  // Every Ending has its case and there is no default, so a compiler that checks switches over
  // enums can point out a new one. Without a case it would be worded as a timeout, a refusal or a
  // missing answer.
  switch (exchange.ending) {
    case Ending::NotAsked:
      return {Kind::Password, QStringLiteral("The print server %1 shows its queues only after a password.").arg(tree)};
    case Ending::Cancelled:
      return {Kind::Password, QStringLiteral("No password was given for the print server %1.").arg(tree)};
    case Ending::Refused:
      return {Kind::Password, QStringLiteral("The print server %1 refused the password %2 times.")
                                  .arg(tree)
                                  .arg(exchange.passwordAttempts)};
    case Ending::KeptRefused:
      return {
          Kind::Password,
          QStringLiteral("The print server %1 no longer takes the password given for reading its queues.").arg(tree)};
    // This ending and the next two are of the Transport kind, though a password or credentials are
    // involved: what failed is the encryption, and another password would not help.
    case Ending::PasswordNotEncrypted:
      return {Kind::Transport, QStringLiteral("The print server %1 asks for a password but cannot encrypt the "
                                              "connection (%2); a password is never sent unencrypted to another "
                                              "machine.")
                                   .arg(tree, cause)};
    case Ending::PasswordNotEncryptedToAnnounced:
      return {Kind::Transport, QStringLiteral("The print server %1 asks for a password but cannot encrypt the "
                                              "connection (%2); a password is never sent unencrypted to a print "
                                              "server found by its announcement.")
                                   .arg(tree, cause)};
    case Ending::CredentialsNotEncrypted:
      return {Kind::Transport, QStringLiteral("The print server %1 cannot encrypt the connection (%2); credentials "
                                              "are never sent unencrypted to another machine.")
                                   .arg(tree, cause)};
    // The Kerberos endings share the Password kind, as the server turned the user away and not the
    // connection.
    case Ending::NoTicket: return {Kind::Password, network::NoTicketText(tree)};
    case Ending::TicketRefused:
      return {Kind::Password, QStringLiteral("The print server %1 refused your Kerberos ticket.").arg(tree)};
    case Ending::NotEncrypted:
      return {Kind::Transport, QStringLiteral("The print server %1 asks for an encrypted connection but cannot "
                                              "make one (%2).")
                                   .arg(tree, cause)};
    case Ending::UnknownScheme:
      return {Kind::Transport, QStringLiteral("The print server %1 asks for a password in a way this program "
                                              "does not know: %2")
                                   .arg(tree, cause)};
    // The cause names the server and what is wrong with its certificate.
    case Ending::Untrusted: return {Kind::Untrusted, cause};
    // No special ending was recorded, so the timeout and the status decide below.
    case Ending::None: break;
  }
  if (exchange.timedOut && exchange.answerBegan)
    return {Kind::Transport,
            QStringLiteral("The print server %1 stopped answering: its answer did not end within %2 seconds.")
                .arg(tree)
                .arg(exchange.allowedSeconds)};
  if (exchange.timedOut)
    return {Kind::Transport, QStringLiteral("The print server %1 stopped answering: no answer within %2 seconds.")
                                 .arg(tree)
                                 .arg(exchange.allowedSeconds)};
  // A status read before the head was cut off is no refusal.
  if (status >= HTTP_STATUS_BAD_REQUEST && !exchange.headUnreadable)
    return {Kind::HttpRefusal, QStringLiteral("The print server %1 refused the request: %2").arg(tree, cause)};
  // Also reached with a status below 400, such as libcups' HTTP_STATUS_ERROR (-1), and with any
  // status whose head could not be read to its end.
  return {Kind::Transport, QStringLiteral("The print server %1 did not answer: %2").arg(tree, cause)};
}

}  // namespace ipp
