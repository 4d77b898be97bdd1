#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class QDBusPendingCallWatcher;

namespace ui {

enum class Urgency : unsigned char { Low = 0, Normal = 1, Critical = 2 };

// A choice a notice offers beside a click on it: the name it is told by, and its label.
struct NoticeAction {
  QString name;
  QString label;
};

// Notices on the desktop through the freedesktop notification service of the session bus. Each
// notice has a key of the caller's: showing under a key again replaces that notice. Nothing waits
// for the service; the bus is first reached by the first notice. Without a session bus, or without
// the service on it, nothing is shown, and nothing is asked until the service appears.
// Summaries and bodies are plain text: a service that renders markup in bodies is asked, once it
// is reached, whether it does, and is sent the body escaped so that it shows as given.
class DesktopNotices : public QObject {
  Q_OBJECT
 public:
  explicit DesktopNotices(QObject* parent = nullptr);

  void Show(const QString& key, const QString& summary, const QString& body, Urgency urgency,
            const QList<NoticeAction>& actions = {});
  void Withdraw(const QString& key);

 signals:
  // The user chose the notice's default action (clicked it).
  void Activated(const QString& key);
  // The user chose one of the notice's other actions, by its name.
  void ActionChosen(const QString& key, const QString& action);

 private slots:
  void OnActionInvoked(uint id, const QString& action);
  void OnClosed(uint id, uint reason);

 private:
  struct Notice {
    QString key;
    QString summary;
    QString body;
    Urgency urgency;
    QList<NoticeAction> actions;
  };
  // Whether the service renders markup in a notice's body: not known until it has said.
  enum class Markup : unsigned char { Unknown, Asked, Plain, Rendered };

  bool Connected();
  void AskMarkup();
  void Answered(QDBusPendingCallWatcher* reply);
  void Send(const Notice& notice);
  void Shown(const QString& key, QDBusPendingCallWatcher* reply);
  void Forget(uint id);

  bool tried_ = false;
  bool connected_ = false;
  bool absent_ = false;  // the service did not answer the last notice
  Markup markup_ = Markup::Unknown;
  QList<Notice> waiting_;     // shown before the service said whether it renders markup
  QHash<QString, uint> ids_;  // by key, the service's number of the notice shown
  QHash<uint, QString> keys_;
  QSet<QString> pending_;    // sent, not yet numbered by the service
  QSet<QString> withdrawn_;  // withdrawn while pending
};

}  // namespace ui
