#pragma once

#include "platform/network/password_prompt.h"

#include <QDialog>

class QLineEdit;

// Asks for the password a print server wants: names the user and the server, lets the user give
// another user name, and keeps the password only until the dialog is gone.
class TPasswordDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TPasswordDialog(const network::PasswordRequest& request, QWidget* parent = nullptr);

  QLineEdit* UserEdit;
  QLineEdit* PasswordEdit;
};

// The program's password question, shown modally; none when the user cancels.
std::optional<network::PasswordAnswer> AskPasswordInDialog(const network::PasswordRequest& request);
