#pragma once

#include "tests/servers/child_process.h"
#include "tests/servers/local_process.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace testing_support {

// A private IPP Everywhere printer for tests: ippeveprinter, the reference printer, serving its
// one print service at /ipp/print on a free loopback port, its spool in a temporary folder. It
// takes one job at a time and "prints" it until the job is cancelled (a minute at most), so that a
// job stays processing while a test looks at it. It stops when the object goes.
class EvePrinter {
 public:
  explicit EvePrinter(QString name = QStringLiteral("Eve"));
  ~EvePrinter();
  EvePrinter(const EvePrinter&) = delete;
  EvePrinter& operator=(const EvePrinter&) = delete;

  // Starts the printer and waits until it answers; false with the reason when it does not.
  bool Start(QString* why);
  // From the next start on, the printer announces itself to the DNS-SD daemon of the system bus
  // (DBUS_SYSTEM_BUS_ADDRESS), which must run.
  void Announce() { announced_ = true; }
  void Stop();

  const QString& Name() const { return name_; }
  int Port() const { return port_; }
  QString Tree() const;       // "localhost:port", the tree the program names it by
  QString Uri() const;        // "ipp://localhost:port"
  QString QueuePath() const;  // the program's name of its queue

  // What the printer's own tools say, apart from the program's IPP code.
  struct Job {
    QString id, state, name, user;
  };
  // Prints a job named `title`; its job-id, empty when the printer refused it.
  QString Submit(const QString& title);
  // Cancels the job, as another user of the printer would.
  void Cancel(const QString& id);
  enum class Which { NotCompleted, Completed };
  // The jobs not completed (or those that ended: completed, cancelled, aborted), as ipptool's
  // get-jobs.test (get-completed-jobs.test) lists them.
  std::vector<Job> Jobs(Which which = Which::NotCompleted) const;
  // The IPP operations the printer has answered, in order (e.g. "Cancel-Job"), its print
  // command's own questions left out.
  QStringList LoggedOperations() const;

 private:
  ServerStart StartOnce(QString* why);
  QString Ipptool(const QStringList& arguments, int* exitCode = nullptr) const;
  QByteArray Log() const;

  QString name_;
  QTemporaryDir dir_;
  int port_ = 0;
  bool announced_ = false;
  std::unique_ptr<ChildProcess> printer_;
};

}  // namespace testing_support
