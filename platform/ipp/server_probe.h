#pragma once

#include "platform/ipp/ipp_connection.h"
#include "platform/ipp/server_list.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

namespace ipp {

// Asks one print server, once and on a thread of its own, whether it answers, so that nobody
// waits for the answer. When it does not, `Silent` says which server and why; connected to an
// object of the window's thread, that arrives there as an event.
class ServerProbe : public QObject {
  Q_OBJECT
 public:
  ServerProbe(const ServerAddress& server, QObject* parent);
  // Asks, once whoever listens to `Silent` is connected.
  void Start();
  // Cuts a question still under way short and waits for its thread.
  ~ServerProbe() override;
  ServerProbe(const ServerProbe&) = delete;
  ServerProbe& operator=(const ServerProbe&) = delete;

  // Where the server is, as a user writes it: a host and port, or the local socket's path.
  static QString Shown(const ServerAddress& server);

 signals:
  void Silent(const QString& server, const QString& cause);

 private:
  IppConnection connection_;
  std::atomic<bool> ending_{false};  // a question cut short says nothing
  std::thread thread_;
};

}  // namespace ipp
