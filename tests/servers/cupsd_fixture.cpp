/*
 * Runs a private cupsd for the tests, on a loopback port and with its configuration, spool, state,
 * logs and certificates under one temporary folder. Start writes the configuration, launches cupsd
 * and waits until the access log shows a request of its own. The folder stays between starts, so
 * what the server keeps there carries over. Printers and jobs are made by the CUPS command-line
 * tools pointed at that port, and a shell script backend acts out steps written to a file. What
 * clients asked is read back from the access log. A separate type makes a short-lived system user
 * for policies that want a password.
 */
#include "tests/servers/cupsd_fixture.h"

#include "tests/servers/local_process.h"

#include <cups/cups.h>

#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>

#include <unistd.h>

namespace testing_support {
namespace {

// Bounds each wait on its own, not the whole start: listening, connecting, sending and the log
// check may each take this long.
constexpr int kStartMs = 15000;

// Replaces whatever the file held, so a configuration or steps file written again keeps nothing of
// the earlier one. An empty text leaves an empty file, which is all Proceed needs.
void WriteFile(const QString& path, const QString& text) {
  QFile file(path);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(text.toUtf8());
}

// The default policy exactly as the installed cupsd ships it.
QString StockPolicy() {
  const QString text = QString::fromUtf8(ReadFile(QStringLiteral("/usr/share/cups/cupsd.conf.default")));
  const qsizetype begin = text.indexOf(QLatin1String("<Policy default>"));
  const qsizetype end = text.indexOf(QLatin1String("</Policy>"), begin);
  // The cut stops just before the closing tag, so the tag is put back. Empty when either tag is
  // absent, which Start takes as a reason not to launch the Stock policy.
  return begin < 0 || end < 0 ? QString() : text.mid(begin, end - begin) + "</Policy>\n";
}

// The groups whose members the server takes for its administrators, as the installed cupsd ships
// them (root's among them on Debian).
QString StockSystemGroups() {
  // Multiline matching ties ^ to the start of a line, so a directive commented out with # does not
  // count. The capture may name several groups and is passed on as one string.
  const QRegularExpression line(QStringLiteral("^SystemGroup\\s+(.+)$"), QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = line.match(
      QString::fromUtf8(ReadFile(QStringLiteral("/usr/share/cups/cups-files.conf.default"))));
  return match.hasMatch() ? match.captured(1).trimmed() : QStringLiteral("lpadmin");
}

// Every operation from this machine; `limit` adds to the rules of each, and `subscriptions` to
// those of the operations on subscriptions.
QString PolicyOf(const char* limit, const char* subscriptions = nullptr) {
  const QString rules = QStringLiteral("%1    Order deny,allow\n    Deny from all\n    Allow from 127.0.0.1\n");
  const QString subscriptionLimit =
      subscriptions ? QStringLiteral("  <Limit Create-Printer-Subscriptions Create-Job-Subscriptions Get-Notifications "
                                     "Renew-Subscription Cancel-Subscription Get-Subscriptions "
                                     "Get-Subscription-Attributes>\n") +
                          rules.arg(QLatin1String(subscriptions)) + "  </Limit>\n"
                    : QString();
  // Operations named in a Limit of their own follow that one, and Limit All covers the rest. That
  // is how subscriptions can be restricted while printing stays open.
  return QStringLiteral("<Policy default>\n"
                        "  JobPrivateAccess default\n  JobPrivateValues default\n"
                        "  SubscriptionPrivateAccess default\n  SubscriptionPrivateValues default\n"
                        "%1  <Limit All>\n%2  </Limit>\n"
                        "</Policy>\n")
      .arg(subscriptionLimit, rules.arg(QLatin1String(limit)));
}

// The test backend: with no argument it names its scheme, as cupsd's device listing asks every
// backend; with a job it goes through the steps file its device URI names.
const char* const kTestBackend = R"(#!/bin/sh
[ $# -eq 0 ] && { echo 'direct spoolwardentest "Unknown" "Spoolwarden test device"'; exit 0; }
steps="${DEVICE_URI#spoolwardentest://}"
[ -n "$6" ] || cat >/dev/null
while IFS= read -r step; do
  case "$step" in
    wait) n=0; while [ ! -e "$steps.go" ] && [ $n -lt 6000 ]; do sleep 0.02; n=$((n+1)); done; rm -f "$steps.go" ;;
    exit\ *) exit "${step#exit }" ;;
    auth\ *) rest="${step#auth }"; asked="${rest%% *}"
      if [ -z "$AUTH_USERNAME" ] || [ "$AUTH_PASSWORD" != "${rest#* }" ]; then
        echo "ATTR: auth-info-required=$asked" >&2; exit 2
      fi
      printf '%s\\%s\n' "$AUTH_DOMAIN" "$AUTH_USERNAME" > "$steps.user" ;;
    *:*) echo "$step" >&2 ;;
  esac
done < "$steps"
exit 0
)";

// cupsd's own programs, and the test backend beside the real ones: cupsd runs a backend made
// by root and readable by root alone as root, and checks that no one else may change it.
void WriteServerBin(const QString& root) {
  // Everything is linked from the installed server except the backend folder, which is a real one
  // so that the test backend can be added without touching the system's. On a later start the
  // links are already there and QFile::link leaves them alone.
  const QString bin = root + "/bin";
  QDir().mkpath(bin + "/backend");
  for (const QString& folder : QDir(QStringLiteral("/usr/lib/cups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (folder == QLatin1String("backend")) continue;
    QFile::link("/usr/lib/cups/" + folder, bin + "/" + folder);
  }
  for (const QString& backend : QDir(QStringLiteral("/usr/lib/cups/backend")).entryList(QDir::Files))
    QFile::link("/usr/lib/cups/backend/" + backend, bin + "/backend/" + backend);
  const QString path = bin + "/backend/spoolwardentest";
  WriteFile(path, QString::fromLatin1(kTestBackend));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// cupsd lets every request from this machine through whatever a policy says; a server that
// refuses subscriptions is made by allowing one and taking it (see Start).
QString Configured(CupsdServer::Policy policy) {
  switch (policy) {
    case CupsdServer::Policy::Stock: return StockPolicy();
    // MaxSubscriptions is a directive of the whole server, so it stands before the Policy block.
    // This works because WriteConfiguration puts the returned text at the end of cupsd.conf,
    // outside any other block.
    case CupsdServer::Policy::NoSubscriptions: return QStringLiteral("MaxSubscriptions 1\n") + PolicyOf("");
    case CupsdServer::Policy::SubscriptionsNeedPassword:
      return PolicyOf("", "    AuthType Basic\n    Require valid-user\n");
    // A user of that name is known nowhere: every user who is known is refused.
    case CupsdServer::Policy::SubscriptionsForbidden:
      return PolicyOf("", "    AuthType Default\n    Require user no-subscriber-at-all\n");
    case CupsdServer::Policy::PasswordToRead: return PolicyOf("    AuthType Basic\n    Require valid-user\n");
    case CupsdServer::Policy::Open: break;
  }
  return PolicyOf("");
}

// Takes a subscription, so that a server allowing one refuses any other. The server keeps it
// over a restart; then it refuses this one too.
void TakeTheOneSubscription(int port) {
  http_t* http = httpConnect2("127.0.0.1", port, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
  if (!http) return;
  ipp_t* request = ippNewRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS);
  // The URI names no printer, only the server's root.
  const std::string uri = "ipp://127.0.0.1:" + std::to_string(port) + "/";
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr, "ippget");
  ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events", nullptr, "job-created");
  // cupsDoRequest frees the request itself, so only the answer is deleted here; ippDelete accepts
  // a null one.
  ippDelete(cupsDoRequest(http, request, "/"));
  httpClose(http);
}

// Sends a request of one line and gives the server a moment to answer; what answers may not.
bool SendRequestLine(int port, const QByteArray& line) {
  constexpr int kAnswerMs = 2000;
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
  if (!socket.waitForConnected(kStartMs)) return false;
  socket.write(line + "\r\n\r\n");
  if (!socket.waitForBytesWritten(kStartMs)) return false;
  // The result is passed over on purpose: true means only that the line was sent. StartOnce judges
  // by the access log whether cupsd was the one to receive it.
  socket.waitForReadyRead(kAnswerMs);
  return true;
}

}  // namespace

// Only chooses a port; nothing runs and no file is written until Start. Another program may take
// the port in between, which StartOnce reports as PortTaken.
CupsdServer::CupsdServer() : port_(FreeLoopbackPort()) {}

// Members are destroyed after this body, so the server has ended before the folder it works in
// goes.
CupsdServer::~CupsdServer() { Stop(); }

QString CupsdServer::Tree() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
QString CupsdServer::Uri() const { return QStringLiteral("ipp://") + Tree(); }
QString CupsdServer::Socket() const { return dir_.filePath("cups.sock"); }
QString CupsdServer::StateFolder() const { return dir_.filePath("state"); }
QString CupsdServer::EncryptedUri() const { return QStringLiteral("ipps://") + Tree(); }

// Empties the folder that WriteConfiguration names as ServerKeychain, leaving the folder itself.
// Before the first start there is no such folder, so nothing is listed or removed.
void CupsdServer::NewCertificate() {
  for (const QString& file : QDir(dir_.filePath("ssl")).entryList(QDir::Files))
    QFile::remove(dir_.filePath("ssl/" + file));
}

// Written afresh on each attempt to start, so a changed port, policy, other address, encryption or
// announcing takes effect at the next Start and not in a running server. mkpath leaves existing
// folders and their contents as they are.
void CupsdServer::WriteConfiguration(Policy policy) const {
  const QString root = dir_.path();
  for (const char* folder : {"spool", "cache", "state", "log", "ssl"}) QDir(root).mkpath(QString::fromLatin1(folder));
  WriteServerBin(root);
  // cupsd drops to lp for its helpers; as root it keeps the folders readable for them.
  WriteFile(
      root + "/cups-files.conf",
      QStringLiteral("User lp\nGroup lp\nSystemGroup %2\nFileDevice Yes\n"
                     "ServerRoot %1\nServerBin %1/bin\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                     "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n%3")
          .arg(root, StockSystemGroups(),
               encrypted_ ? QStringLiteral("ServerKeychain %1/ssl\n").arg(root) : QString()));
  // A client on another address names the server by it; ssl/ keeps the certificate made for it.
  const QString elsewhere = alsoOn_.isEmpty() ? QString()
                                              : QStringLiteral("Listen %1:%2\nServerAlias *\n").arg(alsoOn_).arg(port_);
  // Access is checked at the Location as well as in the policy, so the other address has to be
  // allowed in both; PolicyTakingRequestsFromElsewhere sees to the second.
  const QString allowed = alsoOn_.isEmpty() ? QString() : QStringLiteral("  Allow from %1\n").arg(alsoOn_);
  // Printers are announced only when shared, so DefaultShared goes together with browsing.
  const QString browsing = announced_ ? QStringLiteral("Browsing Yes\nBrowseLocalProtocols dnssd\nDefaultShared Yes\n")
                                      : QStringLiteral("Browsing No\n");
  // The first arg fills %1, the lowest marker, with the port. The second fills %2 to %7 in one
  // pass, in the order of its arguments: elsewhere, allowed, policy, socket, browsing, ServerName.
  // A new marker must keep that order.
  WriteFile(
      root + "/cupsd.conf",
      QStringLiteral(
          "Listen 127.0.0.1:%1\nListen %5\n%2%7LogLevel warn\nAccessLogLevel all\nMaxJobs 0\nMaxJobsPerPrinter 0\n"
          "MaxJobsPerUser 0\n%6WebInterface No\nDefaultAuthType Basic\n"
          "<Location />\n  Order allow,deny\n  Allow from 127.0.0.1\n%3</Location>\n%4")
          .arg(port_)
          .arg(elsewhere, allowed, PolicyTakingRequestsFromElsewhere(policy), Socket(), browsing,
               encrypted_ ? QStringLiteral("ServerName 127.0.0.1\n") : QString()));
}

// The policies of this machine take the other address's requests as they take loopback's.
QString CupsdServer::PolicyTakingRequestsFromElsewhere(Policy policy) const {
  QString configured = Configured(policy);
  // Every matching line gets the second address beside it. SubscriptionsNeedPassword, for example,
  // has two Limit blocks, and both are widened.
  if (!alsoOn_.isEmpty())
    configured.replace(QLatin1String("    Allow from 127.0.0.1\n"),
                       QStringLiteral("    Allow from 127.0.0.1\n    Allow from %1\n").arg(alsoOn_));
  return configured;
}

// Any earlier server is stopped first, since the new one uses the same folder. `why` must not be
// null; it is written on failure.
bool CupsdServer::Start(Policy policy, QString* why) {
  Stop();
  if (!dir_.isValid()) {
    *why = QStringLiteral("no temporary folder");
    return false;
  }
  if (policy == Policy::Stock && StockPolicy().isEmpty()) {
    *why = QStringLiteral("the stock cupsd.conf.default cannot be read");
    return false;
  }
  // Asked before StartOnce runs, because that writes cupsd.conf. The file's presence means a
  // server was already launched, or tried, from this folder.
  const bool firstStart = !QFile::exists(dir_.filePath("cupsd.conf"));
  if (!StartOnProbedPort(&port_, firstStart, [&] { return StartOnce(policy, why); })) return false;
  // Needs a server that already answers, and reads port_ only now because StartOnProbedPort was
  // given its address.
  if (policy == Policy::NoSubscriptions) TakeTheOneSubscription(port_);
  return true;
}

// cupsd that finds its port taken runs on without a listener: a request of ours in its access
// log tells that it is cupsd that answers on the port.
ServerStart CupsdServer::StartOnce(Policy policy, QString* why) {
  // Comes first, as cupsd.conf carries the port of this very attempt.
  WriteConfiguration(policy);
  const QString errors = dir_.filePath("log/error_log"), requests = dir_.filePath("log/access_log");
  // The logs outlive a restart, so only what is written past these sizes counts; an old "Unable to
  // open listen socket" would otherwise condemn a good start.
  const qint64 errorsBefore = ReadFile(errors).size(), requestsBefore = ReadFile(requests).size();
  // With -f cupsd stays in the foreground, so the process started here is the server itself and
  // can be signalled and waited for.
  cupsd_ = std::make_unique<ChildProcess>(
      QStringLiteral("/usr/sbin/cupsd"),
      QStringList{"-f", "-c", dir_.filePath("cupsd.conf"), "-s", dir_.filePath("cups-files.conf")},
      QProcessEnvironment::systemEnvironment());
  // A random path, so that no line from another start can be mistaken for this one.
  const QByteArray mark = "/spoolwarden-start-" + QByteArray::number(QRandomGenerator::global()->generate());
  const auto taken = [&] { return ReadFile(errors, errorsBefore).contains("Unable to open listen socket"); };
  const auto answered = [&] { return ReadFile(requests, requestsBefore).contains(mark); };
  // If another program holds the port, listening and sending both succeed, but the mark never
  // reaches our log; taken() then ends the wait early. Hence answered() is asked once more at the
  // end, to tell which of the two ended it.
  if (WaitUntilListening(*cupsd_, port_, kStartMs) && SendRequestLine(port_, "GET " + mark + " HTTP/1.0") &&
      WaitWhileRunning(*cupsd_, kStartMs, [&] { return answered() || taken(); }) && answered())
    return ServerStart::Started;
  // The message is put together before Stop, which destroys the process object and the output it
  // holds.
  const QByteArray log = ReadFile(errors, errorsBefore);
  *why = QStringLiteral("cupsd did not come up: %1 %2")
             .arg(QString::fromUtf8(cupsd_->Output()) + cupsd_->Why(), QString::fromUtf8(log));
  Stop();
  // Read again after the server has ended, so that lines it logged late still count.
  return taken() ? ServerStart::PortTaken : ServerStart::Failed;
}

void CupsdServer::Stop() {
  if (!cupsd_) return;
  // Asks with SIGTERM and waits up to 10 seconds, then kills and waits up to 5 more. A second call
  // finds no process and returns at once.
  cupsd_->Stop();
  cupsd_.reset();
}

bool CupsdServer::Running() const { return cupsd_ && cupsd_->Running(); }

QString CupsdServer::Run(const QString& tool, const QStringList& arguments, int* exitCode) const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Sends the tools to this server instead of the machine's own. The C locale keeps their messages
  // in English, which Submit relies on to find the job's number.
  environment.insert(QStringLiteral("CUPS_SERVER"), Tree());
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  return RunProgram(tool, arguments, environment, {}, exitCode);
}

bool CupsdServer::AddPrinter(const QString& name, const QString& info, QString* why) {
  int exitCode = 0;
  // The -E must follow -p: there it enables the queue and lets it accept jobs, while before it
  // lpadmin would take it as a demand for encryption.
  QStringList arguments{"-p", name, "-E", "-v", "file:///dev/null"};
  if (!info.isEmpty()) arguments << "-D" << info;
  const QString said = Run(QStringLiteral("lpadmin"), arguments, &exitCode);
  if (why) *why = said;
  return exitCode == 0;
}

QString CupsdServer::SubmitHeld(const QString& printer, const QString& title) {
  return Submit(printer, title, {"-H", "hold"});
}

QString CupsdServer::Submit(const QString& printer, const QString& title, const QStringList& options) {
  int exitCode = 0;
  const QString said = Run(QStringLiteral("lp"),
                           QStringList{"-d", printer} + options + QStringList{"-t", title, "/etc/hostname"}, &exitCode);
  // The greedy \S+ runs to the last hyphen before the digits, so "request id is front-desk-12 (1
  // file(s))" gives 12 though the printer's name has a hyphen. Empty when lp fails or prints no
  // number.
  const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("request id is \\S+-(\\d+)")).match(said);
  return exitCode == 0 && id.hasMatch() ? id.captured(1) : QString();
}

bool CupsdServer::AddTestPrinter(const QString& name, const QStringList& steps) {
  const QString file = dir_.filePath("steps-" + name);
  // The last newline matters: the shell's read reports failure on an unfinished line, and the loop
  // would drop the last step.
  WriteFile(file, steps.join(QLatin1Char('\n')) + QLatin1Char('\n'));
  int exitCode = 0;
  Run(QStringLiteral("lpadmin"), {"-p", name, "-E", "-v", "spoolwardentest://" + file}, &exitCode);
  return exitCode == 0;
}

// Lets a "wait" step go on. The backend looks for this file every 20 ms, up to 6000 times or about
// two minutes, then removes it and continues either way. A file made before the step is reached
// lets it pass at once, and two calls before one wait count as one.
void CupsdServer::Proceed(const QString& printer) const { WriteFile(dir_.filePath("steps-" + printer + ".go"), {}); }

// Asks about the test's own process, whose user the cupsd it starts inherits.
bool CupsdServer::HandsOnCredentials() { return geteuid() == 0; }

QString CupsdServer::BackendUser(const QString& printer) const {
  // The "auth" step writes this as domain, backslash, user once the password matches; with no
  // domain it starts with the backslash, as in \alice.
  return QString::fromUtf8(ReadFile(dir_.filePath("steps-" + printer + ".user"))).trimmed();
}

int CupsdServer::Subscriptions() const {
  // Asked on the local socket, where libcups names this user to a policy that wants one; never
  // with a password.
  cupsSetPasswordCB2([](const char*, http_t*, const char*, const char*, void*) -> const char* { return nullptr; },
                     nullptr);
  const QByteArray socket = Socket().toUtf8();
  http_t* http = httpConnect2(socket.constData(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
  if (!http) return -1;
  ipp_t* request = ippNewRequest(IPP_OP_GET_SUBSCRIPTIONS);
  const std::string uri = "ipp://127.0.0.1:" + std::to_string(port_) + "/";
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  // False asks for everyone's subscriptions, not only those of the user named above.
  ippAddBoolean(request, IPP_TAG_OPERATION, "my-subscriptions", 0);
  ipp_t* answer = cupsDoRequest(http, request, "/");
  // The answer is a separate object owned by the caller, so the connection can close before it is
  // read.
  httpClose(http);
  if (!answer) return -1;
  // The server says "not found" when there are no subscriptions, which is a count of 0. Any other
  // error stays -1, so that a refusal is not read as an empty list.
  int count = ippGetStatusCode(answer) == IPP_STATUS_ERROR_NOT_FOUND ? 0 : -1;
  if (ippGetStatusCode(answer) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    count = 0;
    for (ipp_attribute_t* a = ippFindAttribute(answer, "notify-subscription-id", IPP_TAG_INTEGER); a;
         a = ippFindNextAttribute(answer, "notify-subscription-id", IPP_TAG_INTEGER))
      ++count;
  }
  ippDelete(answer);
  return count;
}

std::vector<CupsdServer::Logged> CupsdServer::LoggedRequests() const {
  std::vector<Logged> requests;
  // Each line names who asked third, and ends with the HTTP status, the size, the operation's name
  // and its IPP status:
  // localhost - alice [31/Dec/2026:09:00:00 +0000] "POST /admin/ HTTP/1.1" 200 1234 Pause-Printer successful-ok
  for (const QByteArray& line : ReadFile(dir_.filePath("log/access_log")).split('\n')) {
    // The operation and status are counted from the end: the example has 12 words, so size - 2 is
    // Pause-Printer and size - 4 is 200. The minimum of 7 keeps these indexes in range and drops
    // the empty piece after the last newline. Only POST lines carry IPP requests, so the GET that
    // StartOnce sends is left out.
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() >= 7 && line.contains("\"POST "))
      requests.push_back({QString::fromUtf8(words[2]), QString::fromUtf8(words[words.size() - 2]),
                          QString::fromUtf8(words[words.size() - 4])});
  }
  return requests;
}

QStringList CupsdServer::LoggedOperations() const {
  QStringList operations;
  for (const Logged& request : LoggedRequests()) operations << request.operation;
  return operations;
}

QStringList CupsdServer::LoggedOf(const QString& user) const {
  QStringList operations;
  for (const Logged& request : LoggedRequests())
    if (request.user == user) operations << request.operation + ' ' + request.httpStatus;
  // Gives entries such as "Pause-Printer 200", in the order logged.
  return operations;
}

// lpstat -c asks for the printer classes, and the CUPS-Get-Classes it leaves in the log is the
// delimiter LoggedAfterMark looks for. The requests under test must not use that operation
// themselves.
void CupsdServer::Mark() const { Run(QStringLiteral("lpstat"), {"-c"}); }

// Marks count from 0, and the result runs up to the next mark or the log's end. With A, mark, B,
// C, mark, D: nth 0 finds marks at 1 and 4 and takes 4 - 1 - 1 = 2 entries, B and C; nth 1 takes 6
// - 4 - 1 = 1, D.
QStringList CupsdServer::LoggedAfterMark(int nth) const {
  const QStringList logged = LoggedOperations();
  qsizetype at = -1;
  for (int mark = 0; mark <= nth; ++mark) at = logged.indexOf(QLatin1String("CUPS-Get-Classes"), at + 1);
  if (at < 0) return {};
  const qsizetype next = logged.indexOf(QLatin1String("CUPS-Get-Classes"), at + 1);
  return logged.mid(at + 1, (next < 0 ? logged.size() : next) - at - 1);
}

std::optional<QString> NetworkAddress() {
  // The first match wins; a machine with nothing but loopback gives no value, so the caller has to
  // allow for that.
  for (const QHostAddress& address : QNetworkInterface::allAddresses())
    if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) return address.toString();
  return std::nullopt;
}

// Adding a user and setting a password take root's rights.
bool TemporaryUser::Makeable() { return geteuid() == 0; }

TemporaryUser::TemporaryUser(const QString& group)
    : name_(QStringLiteral("swtest%1").arg(QRandomGenerator::global()->bounded(100000, 999999))),
      password_(QStringLiteral("pw-%1").arg(QRandomGenerator::global()->generate64(), 0, 16)) {
  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  int exitCode = 0;
  const QStringList groups = group.isEmpty() ? QStringList() : QStringList{"-G", group};
  // No home folder, no group of the user's own and no login shell: the account serves only to have
  // a name and password checked.
  why_ = RunProgram(QStringLiteral("useradd"),
                    QStringList{"-M", "-N"} + groups + QStringList{"-s", "/usr/sbin/nologin", name_}, environment, {},
                    &exitCode);
  if (exitCode != 0) return;
  // added_ means the account exists and must be removed, made_ that it is ready for use. If
  // chpasswd fails, made_ goes back to false while added_ stays, so the destructor still deletes
  // the account.
  added_ = made_ = true;
  // chpasswd reads name:password lines from its standard input, which also keeps the password out
  // of the argument list.
  why_ = RunProgram(QStringLiteral("chpasswd"), {}, environment, (name_ + ":" + password_ + "\n").toUtf8(), &exitCode);
  if (exitCode != 0) made_ = false;
}

bool TemporaryUser::ChangePassword() {
  password_ = QStringLiteral("pw-%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
  int exitCode = 0;
  RunProgram(QStringLiteral("chpasswd"), {}, QProcessEnvironment::systemEnvironment(),
             (name_ + ":" + password_ + "\n").toUtf8(), &exitCode);
  return exitCode == 0;
}

TemporaryUser::~TemporaryUser() {
  // Without this check a failed useradd would lead to deleting an account this object did not
  // create, such as one that already had the name.
  if (!added_) return;
  int exitCode = 0;
  RunProgram(QStringLiteral("userdel"), {name_}, QProcessEnvironment::systemEnvironment(), {}, &exitCode);
}

}  // namespace testing_support
