#pragma once

#include "platform/network/object_class.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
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

// A print queue as the network reports it; names and the server are NDS paths.
struct QueueState {
  QString fullName;  // the network's own spelling of the queue's path
  QString name;
  QString description;
  QString hostServer;
  bool paused = false;
  bool accepting = true;
};

// The queue job control bits.
enum JobFlag : int {
  kAutoStart = 0x08,
  kEntryRestart = 0x10,
  kEntryOpen = 0x20,
  kUserHold = 0x40,
  kOperatorHold = 0x80,
};

struct Job {
  QString id;
  QString owner;  // NDS path of the user
  QString description;
  QString banner;
  qint64 size = 0;
  QDateTime entryTime;
  int flags = 0;
  QString status;
};

struct DirEntry {
  QString name;
  ObjectClass objectClass = ObjectClass::Unknown;
};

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

  virtual QueueState Queue(const QString& path) = 0;
  // One snapshot of the queue's jobs, in queue order.
  virtual std::vector<Job> Jobs(const QString& queue) = 0;
  virtual void RemoveJob(const QString& queue, const QString& id) = 0;
  virtual void RemoveAllJobs(const QString& queue) = 0;
  // False when the job's state does not allow it.
  virtual bool HoldJob(const QString& queue, const QString& id) = 0;
  virtual bool ResumeJob(const QString& queue, const QString& id) = 0;
  // Moves the job to the target job's place in the queue.
  virtual void MoveJob(const QString& queue, const QString& id, const QString& target) = 0;
  virtual void PauseQueue(const QString& queue) = 0;
  virtual void ResumeQueue(const QString& queue) = 0;
  virtual void SetAccepting(const QString& queue, bool accepting) = 0;
};

// The one print network of the process.
PrintNetwork& Network();
bool HasNetwork();
// Makes `network` the process's network (tests install their own); none removes it.
void InstallNetwork(std::unique_ptr<PrintNetwork> network);

}  // namespace network
