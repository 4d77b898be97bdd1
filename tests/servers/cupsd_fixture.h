#pragma once

#include "tests/servers/child_process.h"
#include "tests/servers/local_process.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace testing_support {

// A private cupsd for tests and benchmarks: its own configuration, spool, cache, state and logs
// in a temporary folder, listening on a free loopback port only (never the system's socket). It
// stops when the object goes.
class CupsdServer {
 public:
  // Open: every operation allowed from localhost without a password. Stock: the policy and system
  // groups cupsd comes with on this machine, which ask for a password for the queue commands
  // unless the user is admitted by who they are (root or a member of lpadmin on the local socket,
  // or with the server's local certificate). PasswordToRead: every operation, reading included,
  // only with the password of a user of this machine.
  //
  // Open servers that refuse subscriptions to events: NoSubscriptions, as too many;
  // SubscriptionsNeedPassword, with 401 unless a user of this machine gives their password, while
  // every other operation needs none; SubscriptionsForbidden, with 403 to every user who is known
  // (by a password or the local socket's credentials) and 401 to others.
  enum class Policy { Open, Stock, NoSubscriptions, SubscriptionsNeedPassword, SubscriptionsForbidden, PasswordToRead };

  CupsdServer();
  ~CupsdServer();
  CupsdServer(const CupsdServer&) = delete;
  CupsdServer& operator=(const CupsdServer&) = delete;

  // Starts the server (again, on the same port, after Stop: a restart, which keeps its printers,
  // jobs and subscriptions) and waits until it answers; gives false with the reason when it does
  // not come up.
  bool Start(Policy policy, QString* why);
  // From the next start on, the server also listens, and takes requests, on this address of this
  // machine (an address of its network, by which it is another machine to a client).
  void AlsoListenOn(const QString& address) { alsoOn_ = address; }
  // From the next start on, the server announces its shared printers to the DNS-SD daemon of the
  // system bus (DBUS_SYSTEM_BUS_ADDRESS). cupsd announces only when it also listens on an address
  // other than loopback.
  void Announce() { announced_ = true; }
  // From the next start on, the server names itself 127.0.0.1 and keeps its keychain in its own
  // folder, so that the certificate it makes itself for encrypted connections (EncryptedUri, or an
  // upgrade) is made out for the address it is reached by.
  void Encrypt() { encrypted_ = true; }
  // The server makes itself a new certificate at its next start: a new key, dates from then on.
  void NewCertificate();
  void Stop();
  bool Running() const;

  int Port() const { return port_; }
  QString Tree() const;  // "127.0.0.1:port", the tree the program names it by
  QString Uri() const;   // "ipp://127.0.0.1:port"
  // The server's local socket, where the user's credentials come with every connection: the
  // server as this machine's own is reached (CUPS_SERVER names it).
  QString Socket() const;
  // The folder where the server keeps its local certificates; libcups finds them by CUPS_STATEDIR.
  QString StateFolder() const;
  QString EncryptedUri() const;  // "ipps://127.0.0.1:port"

  // Runs a CUPS command (lp, lpstat, lpadmin, cancel, cupsenable, ...) against this server; gives
  // its standard output, and its exit code in `exitCode`.
  QString Run(const QString& tool, const QStringList& arguments, int* exitCode = nullptr) const;
  // A printer whose output is thrown away; false when lpadmin refused it, with what it said in
  // `why` when one is given.
  bool AddPrinter(const QString& name, const QString& info = {}, QString* why = nullptr);
  // Submits a job that stays queued (held); gives its job-id, empty when lp failed.
  QString SubmitHeld(const QString& printer, const QString& title);
  // Submits a job to be printed at once, with lp's `options`; gives its job-id, empty when lp
  // failed.
  QString Submit(const QString& printer, const QString& title, const QStringList& options = {});

  // A printer whose device is the test backend, which goes through `steps` for each job as a CUPS
  // backend would: a line "STATE: ..." or "ATTR: ..." (any line with a colon) is told to cupsd on
  // standard error, "wait" waits until Proceed is called, "exit N" ends the job with the
  // backend's exit code N (0 printed, 1 failed, 2 authentication needed, 4 stop the queue), "auth
  // KEYWORDS PASSWORD" (as "auth username,password secret") ends the job as one that needs
  // authentication, naming KEYWORDS as the printer's auth-info-required, unless cupsd gave the
  // backend a user name and that password; after the last line the job has printed. False when
  // lpadmin refused it.
  bool AddTestPrinter(const QString& name, const QStringList& steps);
  // Lets the backend's job on that printer go on past its "wait".
  void Proceed(const QString& printer) const;
  // Whether the server gives its backends a job's credentials: a cupsd run by a user other than
  // root gives none (seen with cupsd 2.4.2), so a job it holds for authentication never prints.
  static bool HandsOnCredentials();
  static constexpr const char* kNoCredentialsHandedOn = "a cupsd not run by root hands its backends no credentials";
  // The domain and user name ("DOMAIN\\user", "\\user" without a domain) that cupsd last gave
  // the backend of that printer with the right password; empty before.
  QString BackendUser(const QString& printer) const;

  // The subscriptions to events the server holds, whoever made them; -1 when it does not say (it
  // tells only those whom its policy admits to them).
  int Subscriptions() const;
  // The IPP operations the server has logged, in order (e.g. "Get-Jobs"). cupsd writes its log
  // out in full when it stops.
  QStringList LoggedOperations() const;
  // Those it logged as asked by `user` (who proved who they are: "-" for no one), each with the
  // HTTP status of its answer ("Pause-Printer 200", "Pause-Printer 403"): of an answer refused
  // over HTTP cupsd logs successful-ok as the IPP status.
  QStringList LoggedOf(const QString& user) const;
  // A mark in the server's log (lpstat -c asks CUPS-Get-Classes, which the program never does),
  // and the operations logged between the `nth` mark (from 0) and the next one, or the end.
  void Mark() const;
  QStringList LoggedAfterMark(int nth) const;
  QString Folder() const { return dir_.path(); }

 private:
  struct Logged {
    QString user;
    QString operation;
    QString httpStatus;
  };
  std::vector<Logged> LoggedRequests() const;
  void WriteConfiguration(Policy policy) const;
  QString PolicyTakingRequestsFromElsewhere(Policy policy) const;
  ServerStart StartOnce(Policy policy, QString* why);

  QTemporaryDir dir_;
  int port_ = 0;
  QString alsoOn_;
  bool announced_ = false;
  bool encrypted_ = false;
  std::unique_ptr<ChildProcess> cupsd_;
};

// An address by which this machine is reached from its network: to a client, a server there is on
// another machine. None when the machine has only loopback.
std::optional<QString> NetworkAddress();

// A user of this machine with a known password, made for the password tests and deleted again.
// Only root can make one; `Made()` tells whether it exists.
class TemporaryUser {
 public:
  // In `group` beside the usual group of users; in no other when it is empty.
  explicit TemporaryUser(const QString& group);
  ~TemporaryUser();
  TemporaryUser(const TemporaryUser&) = delete;
  TemporaryUser& operator=(const TemporaryUser&) = delete;

  // Whether this process may make users at all: only root may.
  static bool Makeable();
  bool Made() const { return made_; }
  const QString& Name() const { return name_; }
  const QString& Password() const { return password_; }
  const QString& Why() const { return why_; }
  // Gives the user a new password; the old one no longer does.
  bool ChangePassword();

 private:
  QString name_;
  QString password_;
  QString why_;
  bool added_ = false;
  bool made_ = false;
};

}  // namespace testing_support
