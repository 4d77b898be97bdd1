#pragma once

// A session bus of the tests' own and a stand-in for the desktop's notification service on it,
// which records every call made to it.

#include "tests/servers/child_process.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace testing_support {

// A dbus-daemon for this process alone, without any service it could start by itself.
class PrivateSessionBus {
 public:
  // Starts the bus and makes it this process's session bus; false with the reason when it does
  // not come up. Must come before anything in the process reaches the session bus.
  bool Start(QString* why);
  QString Address() const { return address_; }

 private:
  QTemporaryDir dir_;
  QString address_;
  std::unique_ptr<ChildProcess> daemon_;
};

struct NoticeCall {
  QString method;  // "Notify" or "CloseNotification"
  uint id = 0;     // the number the stand-in gave the notice, or the one closed
  uint replaces = 0;
  QString summary;
  QString body;
  int urgency = -1;
  QStringList actions;
};

// org.freedesktop.Notifications at its usual path, on a connection of its own to the bus.
class NotificationStandIn : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  explicit NotificationStandIn(const QString& busAddress);
  ~NotificationStandIn() override;

  // Registers the service (false when the bus refused); Leave takes it off the bus.
  bool Serve();
  void Leave();
  const std::vector<NoticeCall>& Calls() const { return calls_; }
  std::vector<NoticeCall> Notices() const;  // the Notify calls
  // As new: no calls, asked nothing, renders no markup.
  void Forget() {
    calls_.clear();
    capabilitiesAsked_ = 0;
    rendersMarkup_ = false;
  }
  // As a click on the notice does: its default action.
  void Click(uint id);
  // As choosing one of its other actions does, by the action's name.
  void Choose(uint id, const QString& action);
  // Whether it says it renders markup in bodies ("body-markup"), as many desktops' services do;
  // and how often it was asked.
  void RenderMarkup(bool renders) { rendersMarkup_ = renders; }
  int CapabilitiesAsked() const { return capabilitiesAsked_; }

 public slots:
  uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int timeout);
  void CloseNotification(uint id);
  QStringList GetCapabilities();

 private:
  QDBusConnection bus_;
  std::vector<NoticeCall> calls_;
  uint last_ = 0;
  bool rendersMarkup_ = false;
  int capabilitiesAsked_ = 0;
};

}  // namespace testing_support
