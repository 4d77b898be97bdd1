// How a request that got no answer is told, from what the exchange met: each ending has its own
// words, the kind of failure the program acts on, and a cause that is never empty.

#include "platform/ipp/failure_wording.h"
#include "tests/support/named_cases.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace {

using testing_support::PrintTo;
using Kind = ipp::WordedFailure::Kind;
using ipp::Ending;

// One exchange that ended without a usable answer, and the words it must be told in. The trailing
// flags default to false, so a case names them only when it needs them.
struct NoAnswerCase {
  const char* name;
  Ending ending;
  const char* failure;  // the cause the exchange found
  bool timedOut;
  // Counts as a refusal only when the ending is None, the time did not run out and the header
  // could be read.
  http_status_t status;
  Kind kind;
  const char* text;  // after "The print server S "
  // Splits the time-out in two: with it the answer "did not end", without it there was "no
  // answer".
  bool answerBegan = false;
  bool headUnreadable = false;
};

class NoAnswers : public ::testing::TestWithParam<NoAnswerCase> {};

TEST_P(NoAnswers, SayWhatHappenedAndNameTheServer) {
  const NoAnswerCase& c = GetParam();
  ipp::ExchangeState exchange;
  exchange.ending = c.ending;
  exchange.failure = QString::fromUtf8(c.failure);
  exchange.timedOut = c.timedOut;
  exchange.answerBegan = c.answerBegan;
  exchange.headUnreadable = c.headUnreadable;
  // These two are the same for each case and show in the expected texts: 4 in "within 4 seconds",
  // 3 in "refused the password 3 times".
  exchange.allowedSeconds = 4;
  exchange.passwordAttempts = 3;
  const ipp::WordedFailure failure = ipp::NoAnswerFailure(QStringLiteral("S"), exchange, c.status);
  EXPECT_EQ(failure.kind, c.kind);
  // The common opening is added here, so a wording that leaves the server out, or names it twice,
  // fails.
  EXPECT_EQ(failure.text, QStringLiteral("The print server S ") + QString::fromUtf8(c.text));
}

constexpr http_status_t kOk = HTTP_STATUS_OK;

// An ending other than None picks the wording, in some cases with the cause added, and the kind
// follows the ending rather than the status: with the same 401, a refused password is Password,
// while a connection that cannot be encrypted is Transport. With None, an unreadable header or a
// time-out goes before the HTTP status. The time-out case drops its cause "nothing within 4
// seconds" and words its own from allowedSeconds. In the untrusted case the cause already begins
// with the server's name, which must not appear twice.
INSTANTIATE_TEST_SUITE_P(
    Endings, NoAnswers,
    ::testing::Values(
        NoAnswerCase{"Closed", Ending::None, "the server closed the connection", false, kOk, Kind::Transport,
                     "did not answer: the server closed the connection"},
        NoAnswerCase{"NoCauseFound", Ending::None, "", false, kOk, Kind::Transport,
                     "did not answer: no cause was found"},
        NoAnswerCase{"TimedOut", Ending::None, "nothing within 4 seconds", true, kOk, Kind::Transport,
                     "stopped answering: no answer within 4 seconds."},
        NoAnswerCase{"CutOffByTheDeadline", Ending::None, "", true, kOk, Kind::Transport,
                     "stopped answering: its answer did not end within 4 seconds.", true},
        // The deadline came first: the status read before says nothing of the server's will.
        NoAnswerCase{"TimedOutAfterAnHttpRefusal", Ending::None, "", true, HTTP_STATUS_NOT_FOUND, Kind::Transport,
                     "stopped answering: no answer within 4 seconds."},
        // A header cut off at its bound, or one libcups could not read: what status it began with
        // is no refusal, which would take a printer refusing "/" for a printer.
        NoAnswerCase{"HeaderCutOffAfterARefusal", Ending::None, "the header of its answer goes on past 64 KiB", false,
                     HTTP_STATUS_UNAUTHORIZED, Kind::Transport,
                     "did not answer: the header of its answer goes on past 64 KiB", false, true},
        NoAnswerCase{"UnreadableHeaderAfterARefusal", Ending::None,
                     "a line of its answer's header is not HTTP or longer than 32 KiB", false, HTTP_STATUS_NOT_FOUND,
                     Kind::Transport, "did not answer: a line of its answer's header is not HTTP or longer than 32 KiB",
                     false, true},
        NoAnswerCase{"RefusedOverHttp", Ending::None, "HTTP status 404, Not Found", false, HTTP_STATUS_NOT_FOUND,
                     Kind::HttpRefusal, "refused the request: HTTP status 404, Not Found"},
        NoAnswerCase{"PasswordNotAsked", Ending::NotAsked, "", false, HTTP_STATUS_UNAUTHORIZED, Kind::Password,
                     "shows its queues only after a password."},
        NoAnswerCase{"PasswordRefused", Ending::Refused, "", false, HTTP_STATUS_UNAUTHORIZED, Kind::Password,
                     "refused the password 3 times."},
        NoAnswerCase{"KeptPasswordRefused", Ending::KeptRefused, "", false, HTTP_STATUS_UNAUTHORIZED, Kind::Password,
                     "no longer takes the password given for reading its queues."},
        NoAnswerCase{"PasswordNotEncrypted", Ending::PasswordNotEncrypted, "no encryption was agreed", false,
                     HTTP_STATUS_UNAUTHORIZED, Kind::Transport,
                     "asks for a password but cannot encrypt the connection (no encryption was agreed); a password is "
                     "never sent unencrypted to another machine."},
        NoAnswerCase{"PasswordNotEncryptedToAnnounced", Ending::PasswordNotEncryptedToAnnounced,
                     "no encryption was agreed", false, HTTP_STATUS_UNAUTHORIZED, Kind::Transport,
                     "asks for a password but cannot encrypt the connection (no encryption was agreed); a password is "
                     "never sent unencrypted to a print server found by its announcement."},
        NoAnswerCase{"EncryptionRequiredButFailed", Ending::NotEncrypted, "no encryption was agreed", false,
                     HTTP_STATUS_UPGRADE_REQUIRED, Kind::Transport,
                     "asks for an encrypted connection but cannot make one (no encryption was agreed)."},
        NoAnswerCase{"UnknownScheme", Ending::UnknownScheme, "it names no way", false, HTTP_STATUS_UNAUTHORIZED,
                     Kind::Transport, "asks for a password in a way this program does not know: it names no way"},
        NoAnswerCase{"CredentialsNotEncrypted", Ending::CredentialsNotEncrypted, "no encryption was agreed", false, kOk,
                     Kind::Transport,
                     "cannot encrypt the connection (no encryption was agreed); credentials are never sent "
                     "unencrypted to another machine."},
        NoAnswerCase{"NoKerberosTicket", Ending::NoTicket, "", false, HTTP_STATUS_UNAUTHORIZED, Kind::Password,
                     "asks for a Kerberos ticket, and none was found: kinit obtains one."},
        NoAnswerCase{"KerberosTicketRefused", Ending::TicketRefused, "", false, HTTP_STATUS_UNAUTHORIZED,
                     Kind::Password, "refused your Kerberos ticket."},
        NoAnswerCase{"Untrusted", Ending::Untrusted, "The print server S presented no certificate.", false, kOk,
                     Kind::Untrusted, "presented no certificate."}),
    testing_support::RowName());

// The one ending whose words do not follow the server's name.
TEST(NoAnswer, OfACancelledPasswordNamesTheServerLast) {
  // The seconds and the password attempts stay at their defaults, as this wording uses neither.
  ipp::ExchangeState exchange;
  exchange.ending = Ending::Cancelled;
  EXPECT_EQ(ipp::NoAnswerFailure(QStringLiteral("S"), exchange, HTTP_STATUS_UNAUTHORIZED).text,
            QStringLiteral("No password was given for the print server S."));
}

struct CauseCase {
  const char* name;
  // An errno value; 0 means the connection ended without an error.
  int error;
  const char* cause;
};

class Causes : public ::testing::TestWithParam<CauseCase> {};

TEST_P(Causes, NameWhatTheConnectionMet) {
  EXPECT_EQ(ipp::CauseOf(GetParam().error), QString::fromUtf8(GetParam().cause));
}

// 0 and EPIPE share one text, because both mean the other side has closed. ENETUNREACH has no
// wording of its own and takes the system's text, and a number the system does not know is given
// as a number: 100000 becomes "system error 100000".
INSTANTIATE_TEST_SUITE_P(
    Errors, Causes,
    ::testing::Values(CauseCase{"NoErrorIsAClose", 0, "the server closed the connection"},
                      CauseCase{"BrokenPipe", EPIPE, "the server closed the connection"},
                      CauseCase{"Reset", ECONNRESET, "the server reset the connection"},
                      CauseCase{"Refused", ECONNREFUSED, "the server refused the connection"},
                      CauseCase{"HostDownAsLibcupsSaysOfAReset", EHOSTDOWN, "the connection was refused or reset"},
                      CauseCase{"TimedOut", ETIMEDOUT, "the connection timed out"},
                      CauseCase{"OtherErrorsInTheSystemsWords", ENETUNREACH, "Network is unreachable"},
                      CauseCase{"AnUnknownNumber", 100000, "system error 100000"}),
    testing_support::RowName());

TEST(Said, TakesNothingThatSaysNothing) {
  for (const char* nothing : {static_cast<const char*>(nullptr), "", "  ", "Success", "Unknown", "Unknown error 77"})
    EXPECT_EQ(ipp::Said(nothing, QStringLiteral("otherwise")), QStringLiteral("otherwise"))
        << (nothing ? nothing : "null");
  // "Unknown" alone, or with an error number, says nothing, but a text that merely starts with the
  // word is kept.
  EXPECT_EQ(ipp::Said("Unknown printer", {}), QStringLiteral("Unknown printer"));
  // The outer spaces go and the escape character becomes U+FFFD; the [2J after it stays as plain
  // text.
  EXPECT_EQ(ipp::Said(" Bad\x1b[2Jtext ", {}), QStringLiteral("Bad\uFFFD[2Jtext")) << "shown safely";
}

TEST(Unreachable, SaysWhetherTheServerRefusedOrWasSilent) {
  // A refusal came back at once or not, the time allowed plays no part: the 3000 ms do not appear
  // in the text.
  EXPECT_EQ(
      ipp::UnreachableText(QStringLiteral("S"), ECONNREFUSED, false, 3000),
      QStringLiteral("The print server S refuses connections or is not running (the server refused the connection)."));
  // The flag says the wait ran out while the connection was still being made, so EINPROGRESS
  // itself is not told; 3000 ms becomes 3 seconds.
  EXPECT_EQ(ipp::UnreachableText(QStringLiteral("S"), EINPROGRESS, true, 3000),
            QStringLiteral("The print server S did not answer within 3 seconds."));
  // ETIMEDOUT gives the same words without the flag; 2500 ms keeps its half second.
  EXPECT_EQ(ipp::UnreachableText(QStringLiteral("S"), ETIMEDOUT, false, 2500),
            QStringLiteral("The print server S did not answer within 2.5 seconds."));
  // ENFILE arises before any server is reached, as no socket can be made.
  EXPECT_EQ(ipp::UnreachableText(QStringLiteral("S"), ENFILE, false, 3000),
            QStringLiteral("No connection to the print server S could be made: this machine has as many files open as "
                           "it can (too many open files in the system)."))
      << "the server is not to blame";
}

// A program that has as many files open as it may: the lack is found, and gone once there is room.
TEST(LackOfFiles, IsFoundWhileNoSocketCanBeMade) {
  // The limit holds for the whole process, so it is saved here to be put back before the test
  // ends.
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  EXPECT_EQ(ipp::LackOfFiles(), 0);
  // No room for one more file: a new one would take the lowest free number, which is the limit.
  const int lowestFree = dup(0);
  // dup returned the lowest free number; closing it frees that number again, so it is the one the
  // next socket would ask for.
  close(lowestFree);
  rlimit none = before;
  // Open files must be numbered below the limit: with 0, 1 and 2 open the lowest free is 3, and a
  // limit of 3 forbids it. Files already open stay usable. Only the soft limit is lowered, since
  // the hard one, once lowered, could not be raised back without privilege.
  none.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  // The result is kept and checked after the limit is restored, so that neither the reporting nor
  // later tests run short of files.
  const int lack = ipp::LackOfFiles();
  setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_EQ(lack, EMFILE);
  EXPECT_EQ(ipp::LackOfFiles(), 0) << "room again";
}

TEST(HttpCause, GivesTheNumberAndTheWord) {
  EXPECT_EQ(ipp::HttpCause(HTTP_STATUS_NOT_FOUND), QStringLiteral("HTTP status 404, Not Found"));
  // 599 is no status libcups has a name for, so the text stops after the number.
  EXPECT_EQ(ipp::HttpCause(static_cast<http_status_t>(599)), QStringLiteral("HTTP status 599"));
}

}  // namespace
