#include "tests/servers/ippeveprinter_fixture.h"

#include "tests/servers/local_process.h"

#include <QDir>
#include <QFile>

namespace testing_support {
namespace {

constexpr int kStartMs = 15000;
const QString kSupport = QStringLiteral(SW_TEST_SUPPORT_DIR "/ippeve");

}  // namespace

EvePrinter::EvePrinter(QString name) : name_(std::move(name)), port_(FreeLoopbackPort()) {}

EvePrinter::~EvePrinter() { Stop(); }

QString EvePrinter::Tree() const { return QStringLiteral("localhost:%1").arg(port_); }
QString EvePrinter::Uri() const { return QStringLiteral("ipp://") + Tree(); }
QString EvePrinter::QueuePath() const { return "NDS:\\\\" + Tree() + "\\" + name_; }

bool EvePrinter::Start(QString* why) {
  Stop();
  if (!dir_.isValid()) {
    *why = QStringLiteral("no temporary folder");
    return false;
  }
  QDir(dir_.path()).mkpath(QStringLiteral("spool"));
  const bool firstStart = !QFile::exists(dir_.filePath("log"));
  return StartOnProbedPort(&port_, firstStart, [&] { return StartOnce(why); });
}

ServerStart EvePrinter::StartOnce(QString* why) {
  const QString logPath = dir_.filePath("log");
  const qint64 logged = ReadFile(logPath).size();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // It announces its printer over DNS-SD and gives up without a daemon to announce it to.
  if (!announced_) environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SW_NO_DNSSD_LIBRARY));
  // Its log goes to a file, whole at each request's end.
  // "-n localhost": under a numeric address it fails to open its IPv6 listener.
  printer_ = std::make_unique<ChildProcess>(
      QStringLiteral("ippeveprinter"),
      QStringList{"-p", QString::number(port_), "-d", dir_.filePath("spool"), "-f", "text/plain", "-c",
                  kSupport + "/print_command.sh", "-n", "localhost", name_},
      environment, QByteArray(), logPath);
  // The probe's connection, closed unused, makes a line of this printer's log when it took it.
  const auto probeLogged = [&] { return ReadFile(logPath, logged).contains("Client closed connection"); };
  if (WaitUntilListening(*printer_, port_, kStartMs) && WaitWhileRunning(*printer_, kStartMs, probeLogged))
    return ServerStart::Started;
  printer_->WaitForExit(1000);
  const QByteArray log = ReadFile(logPath, logged);
  *why = "ippeveprinter did not come up: " + printer_->Why() + " " + QString::fromUtf8(log);
  Stop();
  return log.contains("Unable to create IPv") ? ServerStart::PortTaken : ServerStart::Failed;
}

void EvePrinter::Stop() {
  if (!printer_) return;
  // A print command under way ends by itself once the printer has gone.
  printer_->Stop();
  printer_.reset();
}

QString EvePrinter::Ipptool(const QStringList& arguments, int* exitCode) const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  return RunProgram(QStringLiteral("ipptool"), arguments, environment, {}, exitCode);
}

QString EvePrinter::Submit(const QString& title) {
  const QString document = dir_.filePath("document.txt");
  QFile file(document);
  if (!file.exists() && file.open(QIODevice::WriteOnly)) file.write("A page of text.\n");
  file.close();
  int exitCode = 0;
  const QStringList lines = Ipptool({"-c", "-d", "title=" + title, "-f", document, Uri() + "/ipp/print",
                                     kSupport + "/submit.test"},
                                    &exitCode)
                                .split('\n');
  // A header line, then the job-id.
  return exitCode == 0 && lines.size() >= 2 && lines[0] == QLatin1String("job-id") ? lines[1].trimmed() : QString();
}

void EvePrinter::Cancel(const QString& id) {
  Ipptool({"-d", "job=" + id, Uri() + "/ipp/print", kSupport + "/cancel.test"});
}

std::vector<EvePrinter::Job> EvePrinter::Jobs(Which which) const {
  std::vector<Job> jobs;
  int exitCode = 0;
  const QString test = which == Which::Completed ? "get-completed-jobs.test" : "get-jobs.test";
  const QStringList lines = Ipptool({"-c", Uri() + "/ipp/print", test}, &exitCode).split('\n');
  if (exitCode != 0) return jobs;
  // A header line naming the columns, then a line for each job.
  for (const QString& line : lines.mid(1)) {
    const QStringList columns = line.split(',');
    if (columns.size() >= 4) jobs.push_back({columns[0], columns[1], columns[2], columns[3]});
  }
  return jobs;
}

QByteArray EvePrinter::Log() const { return ReadFile(dir_.filePath("log")); }

QStringList EvePrinter::LoggedOperations() const {
  QStringList operations;
  // A line per request answered: "localhost Cancel-Job successful-ok", and the message of a refusal.
  for (const QByteArray& line : Log().split('\n')) {
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() < 3 || !(words[2].startsWith("successful-") || words[2].contains("-error-"))) continue;
    const QString operation = QString::fromUtf8(words[1]);
    // The print command asks after its job several times a second.
    if (operation != QLatin1String("Get-Job-Attributes")) operations << operation;
  }
  return operations;
}

}  // namespace testing_support
