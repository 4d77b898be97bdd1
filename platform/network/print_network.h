#pragma once

#include "platform/network/object_class.h"
#include "platform/network/shared_value.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace network {

// Every failure of the network, with the text to show the user.
class Failure : public std::exception {
 public:
  explicit Failure(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
  const QString& Message() const { return message_; }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QByteArray utf8_;
};

// A supply of a printer (toner, ink, paper), its level and the level below which it is low, in
// percent; a level below 0 is one the printer does not know.
struct Supply {
  QString name;
  int level = -1;
  int lowLevel = -1;

  bool operator==(const Supply&) const = default;
};

// How one of a queue's jobs ended, once it has left the queue: its last status (Completed,
// Aborted or Cancelled) and reason keywords ("job-canceled-by-operator"), and who cancelled it
// when the network says (the user's name as the server gives job owners), and the pages it
// printed (0 when not known).
struct JobEnd {
  QString id;
  QString status;
  QStringList stateReasons;
  QString cancelledBy;
  int pages = 0;

  bool operator==(const JobEnd&) const = default;
};

// A print queue as the network reports it; names and the server are NDS paths.
struct QueueState {
  QString fullName;  // the network's own spelling of the queue's path
  QString name;
  QString description;
  QString hostServer;
  bool paused = false;
  bool accepting = true;
  // Why the printer is as it is, as the server words it: its reason keywords ("media-empty-error"),
  // its own message, its alerts' descriptions and its supplies.
  QStringList stateReasons;
  QString stateMessage;
  QStringList alerts;
  std::vector<Supply> supplies;
  // How the jobs that left the queue lately ended, oldest first, as far as the network knows:
  // a job that left without one here ended in a way no one can tell.
  std::vector<JobEnd> endedJobs;

  bool operator==(const QueueState&) const = default;
};

// The queue job control bits.
enum JobFlag : int {
  kAutoStart = 0x08,
  kEntryRestart = 0x10,
  kEntryOpen = 0x20,
  kUserHold = 0x40,
  kOperatorHold = 0x80,
};

// What a job has besides its identity, owner, name, size and time: mostly the same for many jobs
// of a queue (its status, start sheet, why it is as it is, how far a printing job has got), so
// that the jobs of a read that have it alike hold it once.
struct JobDetails {
  QString status;
  QString banner;
  // The job's reason keywords as the server sent them ("job-canceled-by-operator") and why it is
  // held ("auth-info-required"), for the job's status word.
  QStringList stateReasons;
  QString holdUntil;
  // Values the server withheld from this user, as it may other users' owners and job names: the
  // owner or the description is then empty and says nothing of the job.
  bool ownerHidden = false;
  bool descriptionHidden = false;
  // How far a printing job has got, as its printer says: impressions done and in all, the
  // percentage of its media done, and the printer's message about it. 0 (and -1 for the media)
  // is what the printer does not say.
  int impressionsCompleted = 0;
  int impressions = 0;
  int mediaProgress = -1;
  QString printerMessage;

  bool operator==(const JobDetails&) const = default;
};

struct Job {
  QString id;
  QString owner;  // NDS path of the user
  QString description;
  qint64 size = 0;
  QDateTime entryTime;
  int flags = 0;
  SharedValue<JobDetails> details;

  bool operator==(const Job&) const = default;
};

// A job that has ended, as a queue's ended jobs list it. The owner (an NDS path) and the name are
// none where the server withholds them from this user.
struct EndedJob {
  QString id;
  std::optional<QString> owner;
  std::optional<QString> description;
  QString status;  // Completed, Cancelled or Aborted
  QStringList stateReasons;
  QString cancelledBy;  // when the network knows who did it
  QDateTime ended;      // invalid when not known
  int pages = 0;        // 0 when not known
  qint64 size = 0;
  bool preserved = false;  // the server kept its files: it can be printed again

  bool operator==(const EndedJob&) const = default;
};

// One read of a queue's ended jobs, newest first.
using EndedRead = std::shared_ptr<const std::vector<EndedJob>>;

// One read of a queue's jobs, in queue order. A network that finds a queue unchanged may give the
// same read again: then the program need not look at its jobs once more.
using JobsRead = std::shared_ptr<const std::vector<Job>>;

struct DirEntry {
  QString name;
  ObjectClass objectClass = ObjectClass::Unknown;
};

// What a read of a queue is answered with. The update pass takes what the network keeps of the
// queue, since it must not wait for a print server; a command the user gave decides on what the
// queue holds now, and asks the queue itself however long that takes. A network whose reads always
// ask the queues themselves reads as now either way.
enum class Reading { Kept, AsNow };

// The print network client: directory trees and their objects, and the queues with their jobs.
// Queues are named by NDS paths. Every call that reaches a queue throws Failure when it fails;
// directory calls never throw and answer empty instead.
class PrintNetwork {
 public:
  virtual ~PrintNetwork() = default;

  // Tree names as the network advertises them: repeats are possible, none when nothing answers.
  virtual QStringList TreeNames() = 0;
  // The client's preferred tree; empty when no directory is reachable.
  virtual QString PreferredTree() = 0;
  virtual void SetPreferredTree(const QString& tree) = 0;
  // The objects directly below a container, given by its name parts from the top of the tree.
  virtual std::vector<DirEntry> List(const QString& tree, const QStringList& container) = 0;

  virtual QueueState Queue(const QString& path, Reading reading) = 0;
  // One snapshot of the queue's jobs.
  virtual JobsRead Jobs(const QString& queue, Reading reading) = 0;
  virtual void RemoveJob(const QString& queue, const QString& id) = 0;
  virtual void RemoveAllJobs(const QString& queue) = 0;
  // False when the job's state does not allow it.
  virtual bool HoldJob(const QString& queue, const QString& id) = 0;
  virtual bool ResumeJob(const QString& queue, const QString& id) = 0;
  // Gives a job held for authentication what its server wants before it prints the job: the
  // values the queue names, asked of the user (AskCredentials), or the user's Kerberos ticket.
  // A server that holds the job again has refused them: they are asked again, three times in
  // all. False when the user gave none; throws Failure with the reason when they were not taken.
  virtual bool AuthenticateJob(const QString& queue, const QString& id);
  // Moves the job to the target job's place in the queue.
  virtual void MoveJob(const QString& queue, const QString& id, const QString& target) = 0;
  virtual void PauseQueue(const QString& queue) = 0;
  virtual void ResumeQueue(const QString& queue) = 0;
  virtual void SetAccepting(const QString& queue, bool accepting) = 0;

  // A queue's ended jobs, the most recent kMostEndedJobs. The program asks for them only while it
  // shows them: from WatchEnded to StopEnded the network reads them at the update passes (and once
  // at the start), and EndedJobs gives what it read, none until the first read is in; it throws
  // Failure when the latest read failed. Reprint prints an ended job whose files the server kept
  // once more, as a new turn of the same job.
  static constexpr int kMostEndedJobs = 100;
  virtual void WatchEnded(const QString& queue) = 0;
  virtual void StopEnded(const QString& queue) = 0;
  virtual std::optional<EndedRead> EndedJobs(const QString& queue) = 0;
  virtual void Reprint(const QString& queue, const QString& id) = 0;

  // An update pass is about to read the queues the program shows: what the reads give is made
  // current first (a network that follows its servers from elsewhere may wait for them, with the
  // window's event loop running). `nextPass` says when the next pass is expected, zero when
  // none is. A network whose reads always ask the queues themselves does nothing.
  virtual void Freshen(std::chrono::milliseconds nextPass) { (void)nextPass; }
  // The program is about to add these queues one after another (a start-up's, a settings file's):
  // a network that asks print servers may read them first, each server's in turn and all servers
  // at once, with the window's event loop running, so that the adds find them read. Names it
  // cannot read are left to the adds, which report them. A network whose reads are cheap does
  // nothing.
  virtual void ReadAhead(const QStringList& queues) { (void)queues; }
  // The program no longer shows the queue: nothing kept of it reaches a later read, and nothing
  // is asked on its behalf any more.
  virtual void Forget(const QString& queue) { (void)queue; }
  // How the certificate of the tree's print server is trusted, as the windows show it: its SHA-256
  // fingerprint, and whether an authority signed it or it was kept on first use. Empty where the
  // server is not reached encrypted, or not yet.
  virtual QString CertificateOf(const QString& tree) {
    (void)tree;
    return {};
  }
  // Trees that come and go while the program runs (print servers found as this network announces
  // them): `changed` is called on the window's thread after each change of TreeNames, for as long
  // as the network lives. The call makes such a network begin to look for them. A network whose
  // trees are fixed never calls it.
  virtual void FollowTrees(std::function<void()> changed) { (void)changed; }
  // The queues named (in either notation) are about to be read, at start-up or from a settings
  // file. Such a network looks for the trees they name that it does not know yet: it browses,
  // if it does not already, and waits a short, bounded while, with the window's event loop
  // running, for them or for the browse to settle. The trees found stay known, also when it stops
  // browsing afterwards (unless the trees are followed, it does). A network whose trees are fixed
  // does nothing.
  virtual void FindTrees(const QStringList& queues) { (void)queues; }
};

// The one print network of the process.
PrintNetwork& Network();
bool HasNetwork();
// Makes `network` the process's network (tests install their own); none removes it.
void InstallNetwork(std::unique_ptr<PrintNetwork> network);

// The process's network's Freshen, FindTrees, ReadAhead and Forget, when there is one.
void FreshenReads(std::chrono::milliseconds nextPass);
void FindTreesOf(const QStringList& queues);
void ReadQueuesAhead(const QStringList& queues);
void ForgetQueue(const QString& queue);
// The process's network's word on the certificate of a tree's server, or of a queue's (by its NDS
// path); empty without one.
QString CertificateOfTree(const QString& tree);
QString CertificateOfQueue(const QString& queue);

}  // namespace network
