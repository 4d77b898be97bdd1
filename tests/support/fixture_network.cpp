/*
 * Builds simulated networks and installs each as the process's network. Install hands over the
 * ownership and gives back a reference, through which trees, queues and jobs can still be added,
 * as the fixture network does.
 */
#include "tests/support/fixture_network.h"

#include "platform/simnet/sim_loader.h"

#include <stdexcept>

namespace testing_support {
namespace {

simnet::SimNetwork& Install(std::unique_ptr<simnet::SimNetwork> made) {
  // Taken before the move empties `made`; the object itself stays where it is.
  simnet::SimNetwork& network = *made;
  network::InstallNetwork(std::move(made));
  return network;
}

}  // namespace

network::Job MakeJob(const QString& id, const QString& owner, const QString& description, const QString& status,
                     int flags) {
  network::Job job;
  job.id = id;
  job.owner = owner;
  job.description = description;
  job.details.Edit().banner = description;
  job.size = 1024;
  // A fixed time keeps the jobs the same on every run.
  job.entryTime = QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7));
  job.flags = flags;
  job.details.Edit().status = status;
  return job;
}

simnet::SimNetwork& InstallEmptyNetwork() { return Install(std::make_unique<simnet::SimNetwork>()); }

simnet::SimNetwork& InstallFixtureNetwork() {
  simnet::SimNetwork& network = InstallEmptyNetwork();
  network.AddTree(QStringLiteral("T"));
  simnet::SimQueue& q1 = network.AddQueue(kQ1, QStringLiteral("Sales printer"), QStringLiteral("NDS:\\\\T\\ACME\\FS1"));
  const QString user = QStringLiteral("NDS:\\\\T\\ACME\\SALES\\");
  // The owner becomes NDS:\\T\ACME\SALES\JSMITH. Status text and flags are independent arguments,
  // so a held job must be given both, as job 103 is.
  q1.jobs = {MakeJob(QStringLiteral("101"), user + "JSMITH", QStringLiteral("Report")),
             MakeJob(QStringLiteral("102"), user + "LCHEN", QStringLiteral("Letter"), QStringLiteral("Printing")),
             MakeJob(QStringLiteral("103"), user + "MBROWN", QStringLiteral("Invoice"), QStringLiteral("User Hold"),
                     network::kUserHold)};
  network.AddQueue(kQ2, QStringLiteral("Label printer"), QStringLiteral("NDS:\\\\T\\ACME\\FS1"));
  return network;
}

simnet::SimNetwork& InstallNetworkFromJson(const QByteArray& json) {
  QString error;
  auto made = simnet::ParseNetwork(json, &error);
  // Thrown before Install is reached, so a bad description leaves the installed network in place.
  if (!made) throw std::runtime_error(error.toStdString());
  return Install(std::move(made));
}

}  // namespace testing_support
