#include "tests/servers/notification_standin.h"

#include "tests/servers/local_process.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace testing_support {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kStartMs = 10000;

// A session bus that lets everyone own and call everything, and starts no service itself.
const char* const kConfiguration = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

}  // namespace

bool PrivateSessionBus::Start(QString* why) {
  const QString socket = dir_.filePath("bus");
  QFile configuration(dir_.filePath("bus.conf"));
  if (!dir_.isValid() || !configuration.open(QIODevice::WriteOnly)) {
    *why = QStringLiteral("no temporary folder for the bus");
    return false;
  }
  configuration.write(QString::fromLatin1(kConfiguration).arg(socket).toUtf8());
  // Closing flushes the text to the file before the daemon, started next, reads it.
  configuration.close();
  daemon_ = std::make_unique<ChildProcess>(QStringLiteral("dbus-daemon"),
                                           QStringList{"--nofork", "--config-file=" + configuration.fileName()},
                                           QProcessEnvironment::systemEnvironment());
  // The socket is there before the bus takes connections on it: up is when one gets through.
  address_ = QStringLiteral("unix:path=") + socket;
  const QDeadlineTimer deadline(kStartMs);
  const auto takes = [&] {
    if (!QFile::exists(socket)) return false;
    const QString probe = QStringLiteral("probe");
    const bool connected = QDBusConnection::connectToBus(address_, probe).isConnected();
    // Qt keeps connections by name, so the probe's is dropped after each try; otherwise the next
    // try would get the old one back instead of connecting afresh.
    QDBusConnection::disconnectFromBus(probe);
    return connected;
  };
  while (!takes()) {
    if (!daemon_->Running() || deadline.hasExpired()) {
      *why = QStringLiteral("dbus-daemon did not come up: ") + daemon_->Why() + QString::fromUtf8(daemon_->Output());
      return false;
    }
    QThread::msleep(20);
  }
  // Set only once the bus answers, so a failed start leaves the process's session bus address as
  // it was.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  return true;
}

NotificationStandIn::NotificationStandIn(const QString& busAddress)
    : bus_(QDBusConnection::connectToBus(busAddress, QStringLiteral("notification-stand-in"))) {
  // Exporting the slots makes them the D-Bus methods, under the interface name given in the class
  // info.
  bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots);
}

NotificationStandIn::~NotificationStandIn() {
  Leave();
  // The name goes first, then the object, then the connection, so the name is not left pointing at
  // a path without an object.
  bus_.unregisterObject(kPath);
  QDBusConnection::disconnectFromBus(bus_.name());
}

bool NotificationStandIn::Serve() { return bus_.registerService(kService); }

void NotificationStandIn::Leave() { bus_.unregisterService(kService); }

std::vector<NoticeCall> NotificationStandIn::Notices() const {
  std::vector<NoticeCall> notices;
  for (const NoticeCall& call : calls_)
    if (call.method == QLatin1String("Notify")) notices.push_back(call);
  return notices;
}

void NotificationStandIn::Click(uint id) { Choose(id, QStringLiteral("default")); }

void NotificationStandIn::Choose(uint id, const QString& action) {
  // The second argument is the interface, which here has the same text as the service name.
  QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
  signal << id << action;
  bus_.send(signal);
}

uint NotificationStandIn::Notify(const QString&, uint replaces, const QString&, const QString& summary,
                                 const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
  // New notices count up from 1, and a replacement keeps its number without using up a new one:
  // after 1 and 2, replacing 1 gives 1 again and the next new notice is 3. Forget leaves the count
  // alone, so numbers go on from there.
  const uint id = replaces ? replaces : ++last_;
  // An urgency of -1 records that the caller sent no such hint, which differs from a hint of 0.
  calls_.push_back({QStringLiteral("Notify"), id, replaces, summary, body,
                    hints.contains(QStringLiteral("urgency")) ? hints.value(QStringLiteral("urgency")).toInt() : -1,
                    actions});
  return id;
}

void NotificationStandIn::CloseNotification(uint id) {
  calls_.push_back({QStringLiteral("CloseNotification"), id, 0, {}, {}, -1, {}});
}

QStringList NotificationStandIn::GetCapabilities() {
  ++capabilitiesAsked_;
  QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
  if (rendersMarkup_) capabilities << QStringLiteral("body-markup");
  return capabilities;
}

}  // namespace testing_support
