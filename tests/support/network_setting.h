#pragma once

#include "shell/network_choice.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace testing_support {

// SPOOLWARDEN_NETWORK as a user sets it before starting the program, for the life of the object;
// afterwards the setting is what it was and no network is installed. A null value unsets it.
class NetworkSetting {
 public:
  explicit NetworkSetting(const QString& value);
  ~NetworkSetting();
  NetworkSetting(const NetworkSetting&) = delete;
  NetworkSetting& operator=(const NetworkSetting&) = delete;

  // Opens the network it names as the program's start does, telling the main window's status line
  // what it has to say; false, with the reason, when it cannot be used.
  bool Open(QString* why) const;

 private:
  std::optional<QByteArray> before_;
};

// For RunProgram: the network the test installed is the one to watch.
bool KeepInstalledNetwork(QString* why, const StatusLine& status);

}  // namespace testing_support
