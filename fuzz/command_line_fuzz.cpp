// Feeds arbitrary text to what the program reads at its start: the command line and the list of
// print servers of SPOOLWARDEN_NETWORK. The input is UTF-8: the server list up to the first NUL
// byte, then the arguments, one between NUL bytes. Besides sanitizer findings it stops on a
// broken promise of the forms: the queues named are arguments without "/KIOSK", none when a
// settings file is named; a server list is taken with usable servers of distinct trees, or
// refused with its cause.

#include "fuzz/fuzz_check.h"
#include "platform/ipp/server_list.h"
#include "shell/command_line.h"

#include <cstdint>

namespace {

void CheckCommandLine(const QStringList& arguments) {
  const TCommandLine commandLine(arguments);
  const QStringList names = commandLine.QueueNames();
  // Taken once: each call makes a list of its own.
  const QStringList given = commandLine.Arguments();
  FUZZ_REQUIRE(given.size() == std::max<qsizetype>(arguments.size() - 1, 0));
  if (commandLine.NamesSettingsFile()) {
    FUZZ_REQUIRE(names.isEmpty() && commandLine.SettingsFile() == arguments.at(2));
  }
  // The names are the arguments in their order, less some: each is found after the one before.
  qsizetype from = 0;
  for (const QString& name : names) {
    from = given.indexOf(name, from);
    FUZZ_REQUIRE(from >= 0);
    ++from;
    FUZZ_REQUIRE(!name.toUpper().contains(QLatin1String("/KIOSK")));
  }
  if (!names.isEmpty() && names.size() < given.size()) FUZZ_REQUIRE(commandLine.Kiosk());
  commandLine.AsksForUsage();
}

void CheckServerList(const QString& setting) {
  QString cause;
  const auto servers = ipp::ParseServerList(setting, &cause);
  if (!servers) {
    FUZZ_REQUIRE(!cause.isEmpty());
    return;
  }
  FUZZ_REQUIRE(!servers->empty());
  for (std::size_t at = 0; at < servers->size(); ++at) {
    const ipp::ServerAddress& server = (*servers)[at];
    FUZZ_REQUIRE(!server.host.isEmpty() && !server.tree.isEmpty());
    // Port 0 is the local socket's, which only the "cups" setting may name.
    if (setting.trimmed() != QLatin1String("cups")) FUZZ_REQUIRE(server.port > 0 && server.port <= 65535);
    for (std::size_t earlier = 0; earlier < at; ++earlier)
      FUZZ_REQUIRE((*servers)[earlier].tree.compare(server.tree, Qt::CaseInsensitive) != 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView bytes(data, static_cast<qsizetype>(size));
  const qsizetype nul = bytes.indexOf('\0');
  CheckServerList(QString::fromUtf8(nul < 0 ? bytes : bytes.first(nul)));
  if (nul < 0) return 0;
  QStringList arguments{QStringLiteral("spoolwarden")};
  for (const QByteArray& argument : bytes.sliced(nul + 1).toByteArray().split('\0'))
    arguments << QString::fromUtf8(argument);
  CheckCommandLine(arguments);
  return 0;
}
