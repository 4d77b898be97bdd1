/*
 * Sets the environment variable that chooses the network and puts it back when the object ends.
 * Open must be called while the object lives, as the destructor also removes the installed
 * network.
 */
#include "tests/support/network_setting.h"

#include "platform/network/print_network.h"
#include "shell/program_windows.h"

namespace testing_support {
namespace {

constexpr char kSetting[] = "SPOOLWARDEN_NETWORK";

}  // namespace

NetworkSetting::NetworkSetting(const QString& value) {
  // An empty optional means the variable was unset, which differs from set but empty.
  if (qEnvironmentVariableIsSet(kSetting)) before_ = qgetenv(kSetting);
  if (value.isNull()) qunsetenv(kSetting);
  else qputenv(kSetting, value.toUtf8());
}

NetworkSetting::~NetworkSetting() {
  network::InstallNetwork(nullptr);
  if (before_) qputenv(kSetting, *before_);
  else qunsetenv(kSetting);
}

bool NetworkSetting::Open(QString* why) const { return OpenChosenNetwork(why, ShowInStatusLine); }

bool KeepInstalledNetwork(QString* why, const StatusLine&) {
  if (network::HasNetwork()) return true;
  *why = QStringLiteral("the test installed no network");
  return false;
}

}  // namespace testing_support
