#include "platform/ui/desktop_notices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>

namespace ui {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kDefaultAction = QStringLiteral("default");

QDBusMessage Call(const QString& method) { return QDBusMessage::createMethodCall(kService, kPath, kService, method); }

}  // namespace

DesktopNotices::DesktopNotices(QObject* parent) : QObject(parent) {}

bool DesktopNotices::Connected() {
  if (tried_) return connected_;
  tried_ = true;
  QDBusConnection bus = QDBusConnection::sessionBus();
  connected_ = bus.isConnected();
  if (!connected_) return false;
  // From whoever serves the notices: naming the service here would make the bus ask for its owner.
  bus.connect(QString(), kPath, kService, QStringLiteral("ActionInvoked"), this, SLOT(OnActionInvoked(uint, QString)));
  bus.connect(QString(), kPath, kService, QStringLiteral("NotificationClosed"), this, SLOT(OnClosed(uint, uint)));
  auto* watcher = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForRegistration, this);
  connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { absent_ = false; });
  return true;
}

void DesktopNotices::Show(const QString& key, const QString& summary, const QString& body, Urgency urgency,
                          const QList<NoticeAction>& actions) {
  if (!Connected() || absent_) return;
  withdrawn_.remove(key);
  pending_.insert(key);
  QDBusMessage notify = Call(QStringLiteral("Notify"));
  const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(urgency))},
                          {QStringLiteral("desktop-entry"), QStringLiteral("org.spoolwarden.Spoolwarden")}};
  QStringList offered{kDefaultAction, QStringLiteral("Show")};
  for (const NoticeAction& action : actions) offered << action.name << action.label;
  notify << QStringLiteral("Spoolwarden") << ids_.value(key, 0u) << QStringLiteral("printer") << summary << body
         << offered << hints << -1;
  auto* reply = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(notify), this);
  connect(reply, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher* done) { Shown(key, done); });
}

void DesktopNotices::Shown(const QString& key, QDBusPendingCallWatcher* reply) {
  reply->deleteLater();
  pending_.remove(key);
  const QDBusPendingReply<uint> id = *reply;
  if (id.isError()) {
    withdrawn_.remove(key);
    // No service: nothing more is sent until one registers.
    if (id.error().type() == QDBusError::ServiceUnknown) absent_ = true;
    return;
  }
  if (withdrawn_.remove(key)) {
    QDBusMessage close = Call(QStringLiteral("CloseNotification"));
    close << id.value();
    QDBusConnection::sessionBus().send(close);
    return;
  }
  ids_[key] = id.value();
  keys_[id.value()] = key;
}

void DesktopNotices::Withdraw(const QString& key) {
  if (!connected_) return;  // nothing was shown
  const auto shown = ids_.constFind(key);
  if (shown == ids_.constEnd()) {
    if (pending_.contains(key)) withdrawn_.insert(key);
    return;
  }
  QDBusMessage close = Call(QStringLiteral("CloseNotification"));
  close << shown.value();
  QDBusConnection::sessionBus().send(close);
  Forget(shown.value());
}

void DesktopNotices::Forget(uint id) {
  const auto key = keys_.constFind(id);
  if (key == keys_.constEnd()) return;
  ids_.remove(key.value());
  keys_.erase(key);
}

void DesktopNotices::OnActionInvoked(uint id, const QString& action) {
  const auto key = keys_.constFind(id);
  if (key == keys_.constEnd()) return;
  if (action == kDefaultAction) emit Activated(key.value());
  else emit ActionChosen(key.value(), action);
}

void DesktopNotices::OnClosed(uint id, uint) { Forget(id); }

}  // namespace ui
