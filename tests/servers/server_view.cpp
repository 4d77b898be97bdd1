/*
 * Asks the test server about its jobs and printers through libcups and lpstat, opening a
 * connection or running a tool anew for each question, so no answer is cached here. It also
 * prepares servers with stopped printers, and lets a test wait for the program's own network to
 * catch up.
 */
#include "tests/servers/server_view.h"

#include "platform/ipp/catching_up.h"
#include "platform/network/print_network.h"

#include <cups/cups.h>

namespace testing_support {

std::vector<ServerJob> ActiveJobs(const CupsdServer& server, const QString& printer) {
  std::vector<ServerJob> jobs;
  http_t* http = httpConnect2("127.0.0.1", server.Port(), nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000,
                              nullptr);
  if (!http) return jobs;
  cups_job_t* list = nullptr;
  // The 0 asks for the jobs of all users. A failure gives -1, so the loop does not run and the
  // result is empty, as with no jobs.
  const int count = cupsGetJobs2(http, &list, printer.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
  for (int i = 0; i < count; ++i)
    jobs.push_back({list[i].id, list[i].state, list[i].priority, QString::fromUtf8(list[i].title)});
  cupsFreeJobs(count, list);
  httpClose(http);
  return jobs;
}

std::vector<int> ActiveJobIds(const CupsdServer& server, const QString& printer) {
  std::vector<int> ids;
  for (const ServerJob& job : ActiveJobs(server, printer)) ids.push_back(job.id);
  return ids;
}

bool PrinterEnabled(const CupsdServer& server, const QString& printer) {
  return !server.Run(QStringLiteral("lpstat"), {"-p", printer}).contains(QLatin1String("disabled"));
}

bool PrinterAccepting(const CupsdServer& server, const QString& printer) {
  return !server.Run(QStringLiteral("lpstat"), {"-a", printer}).contains(QLatin1String("not accepting"));
}

bool StartWithStoppedPrinters(CupsdServer& server, CupsdServer::Policy policy, const QStringList& printers,
                              QString* why) {
  // Printers are made under the open policy; the stock one would ask lpadmin for a password.
  if (!server.Start(CupsdServer::Policy::Open, why)) return false;
  for (const QString& printer : printers) {
    if (QString said; !server.AddPrinter(printer, printer + " printer", &said)) {
      *why = "lpadmin did not add " + printer + ": " + said;
      return false;
    }
    server.Run(QStringLiteral("cupsdisable"), {printer});
  }
  // The open policy is already running; another one takes a second Start, which must follow the
  // lpadmin calls.
  return policy == CupsdServer::Policy::Open || server.Start(policy, why);
}

void CatchUpWithServers() {
  if (!network::HasNetwork()) return;
  // A network that does not offer CatchingUp makes the cast null, and the call returns without
  // waiting.
  if (auto* servers = dynamic_cast<ipp::CatchingUp*>(&network::Network())) servers->CatchUp();
}

}  // namespace testing_support
