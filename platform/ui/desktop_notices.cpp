/*
 * Sends notices over the session bus without blocking and matches the caller's keys to the
 * service's numbers. Show either sends at once or parks the notice in waiting_ until Answered has
 * settled markup_; Send then issues the call, and Shown records the number that comes back.
 * Withdraw acts on the stage the key has reached: waiting, pending or numbered. Signals from the
 * bus carry only a number, so keys_ leads back to the key, and numbers not found there are
 * dropped.
 */
#include "platform/ui/desktop_notices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace ui {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kDefaultAction = QStringLiteral("default");

QDBusMessage Call(const QString& method) { return QDBusMessage::createMethodCall(kService, kPath, kService, method); }

// The body as text to a service that reads it as markup. Only the five entities every such
// service knows: a numbered one would show as typed on some.
QString Escaped(const QString& text) {
  QString escaped;
  escaped.reserve(text.size());
  // One pass over the source, so the ampersand of an entity just added is not escaped again: a<b
  // becomes a&lt;b.
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '&': escaped += QLatin1String("&amp;"); break;
      case '<': escaped += QLatin1String("&lt;"); break;
      case '>': escaped += QLatin1String("&gt;"); break;
      case '"': escaped += QLatin1String("&quot;"); break;
      case '\'': escaped += QLatin1String("&apos;"); break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace

DesktopNotices::DesktopNotices(QObject* parent) : QObject(parent) {}

bool DesktopNotices::Connected() {
  // The bus is tried once and the outcome kept, so the signals below are connected a single time.
  if (tried_) return connected_;
  tried_ = true;
  QDBusConnection bus = QDBusConnection::sessionBus();
  connected_ = bus.isConnected();
  if (!connected_) return false;
  // From whoever serves the notices: naming the service here would make the bus ask for its owner.
  bus.connect(QString(), kPath, kService, QStringLiteral("ActionInvoked"), this, SLOT(OnActionInvoked(uint, QString)));
  bus.connect(QString(), kPath, kService, QStringLiteral("NotificationClosed"), this, SLOT(OnClosed(uint, uint)));
  auto* watcher = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForRegistration, this);
  // Another service may render bodies otherwise.
  connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
    absent_ = false;
    // A query still under way keeps its state, so that no second one starts beside it.
    if (markup_ != Markup::Asked) markup_ = Markup::Unknown;
  });
  return true;
}

void DesktopNotices::Show(const QString& key, const QString& summary, const QString& body, Urgency urgency,
                          const QList<NoticeAction>& actions) {
  if (!Connected() || absent_) return;
  const Notice notice{key, summary, body, urgency, actions};
  if (markup_ == Markup::Plain || markup_ == Markup::Rendered) {
    Send(notice);
    return;
  }
  // Until the service has said, the latest notice of each key waits.
  const auto same = std::find_if(waiting_.begin(), waiting_.end(), [&](const Notice& kept) { return kept.key == key; });
  // Replaced in place, which keeps the order of first showing: keys a, b, a leave two notices, a
  // first with its newer content.
  if (same != waiting_.end()) *same = notice;
  else waiting_.append(notice);
  // Only the first waiting notice asks; while the state is Asked, later ones just join the list.
  if (markup_ == Markup::Unknown) AskMarkup();
}

void DesktopNotices::AskMarkup() {
  markup_ = Markup::Asked;
  auto* reply = new QDBusPendingCallWatcher(
      QDBusConnection::sessionBus().asyncCall(Call(QStringLiteral("GetCapabilities"))), this);
  connect(reply, &QDBusPendingCallWatcher::finished, this, &DesktopNotices::Answered);
}

void DesktopNotices::Answered(QDBusPendingCallWatcher* reply) {
  reply->deleteLater();
  const QDBusPendingReply<QStringList> capabilities = *reply;
  // Any other error falls through and counts as Plain, so the waiting notices still go out.
  if (capabilities.isError() && capabilities.error().type() == QDBusError::ServiceUnknown) {
    // Nothing is sent, and asked again, until a service registers.
    absent_ = true;
    // Left at Asked, the state would outlast the service's registration and later notices would
    // wait for an answer that never comes.
    markup_ = Markup::Unknown;
    waiting_.clear();
    return;
  }
  // A service that does not say it renders markup is sent the text as it is.
  markup_ = !capabilities.isError() && capabilities.value().contains(QLatin1String("body-markup")) ? Markup::Rendered
                                                                                                   : Markup::Plain;
  // markup_ must be settled before this, because Send reads it to choose between the escaped and
  // the plain body.
  const QList<Notice> waiting = std::exchange(waiting_, {});
  for (const Notice& notice : waiting) Send(notice);
}

void DesktopNotices::Send(const Notice& notice) {
  // A newer notice overrides an earlier withdrawal of its key; otherwise Shown would close it as
  // soon as it got its number.
  withdrawn_.remove(notice.key);
  pending_.insert(notice.key);
  QDBusMessage notify = Call(QStringLiteral("Notify"));
  const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(notice.urgency))},
                          {QStringLiteral("desktop-entry"), QStringLiteral("org.spoolwarden.Spoolwarden")}};
  // Actions travel as a flat list of name and label pairs, so one extra action makes four strings.
  QStringList offered{kDefaultAction, QStringLiteral("Show")};
  for (const NoticeAction& action : notice.actions) offered << action.name << action.label;
  // An id of 0 asks for a new notice, while a known number replaces that one in place. The closing
  // -1 leaves the time to expiry to the service.
  notify << QStringLiteral("Spoolwarden") << ids_.value(notice.key, 0u) << QStringLiteral("printer") << notice.summary
         << (markup_ == Markup::Rendered ? Escaped(notice.body) : notice.body) << offered << hints << -1;
  auto* reply = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(notify), this);
  // The key is copied into the handler because the notice may be gone when the reply arrives.
  connect(reply, &QDBusPendingCallWatcher::finished, this,
          [this, key = notice.key](QDBusPendingCallWatcher* done) { Shown(key, done); });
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
  // Withdrawn while its number was unknown: it can be closed only now, and it is never recorded as
  // shown.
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
  waiting_.removeIf([&](const Notice& notice) { return notice.key == key; });
  const auto shown = ids_.constFind(key);
  if (shown == ids_.constEnd()) {
    // There is no number to close by yet, so the mark makes Shown close it when the reply comes. A
    // key with nothing pending leaves no mark.
    if (pending_.contains(key)) withdrawn_.insert(key);
    return;
  }
  QDBusMessage close = Call(QStringLiteral("CloseNotification"));
  close << shown.value();
  QDBusConnection::sessionBus().send(close);
  Forget(shown.value());
}

// Drops the pair from both maps. ids_ goes first because the key is read from the keys_ entry that
// erase destroys. An unknown number is ignored, as when the service reports closed a notice that
// Withdraw has already forgotten.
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
