#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace network {

// What a print server that wants a password is asked about.
struct PasswordRequest {
  QString user;     // the user name the server will be given, which the user may change
  QString server;   // the server, as the user configured it
  int attempt = 1;  // 1 for the first question of an operation, 2 and 3 after refusals
};

struct PasswordAnswer {
  QString user;
  QString password;
};

// Asks the user; none when the user cancels. The shell installs a dialog; without one, every
// question is cancelled.
using PasswordPrompt = std::function<std::optional<PasswordAnswer>(const PasswordRequest&)>;

void SetPasswordPrompt(PasswordPrompt prompt);
std::optional<PasswordAnswer> AskPassword(const PasswordRequest& request);

}  // namespace network
