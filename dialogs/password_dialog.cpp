/*
 * Asks for a user name and password in a modal form and returns both, or nothing unless the user
 * accepts. The constructor only builds the form; AskPasswordInDialog runs it, copies the texts out
 * and then empties the password box.
 */
#include "dialogs/password_dialog.h"

#include "platform/ui/modal_windows.h"
#include "text/shown_text.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TPasswordDialog::TPasswordDialog(const network::PasswordRequest& request, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Password"));
  auto* layout = new QFormLayout(this);
  QString text = QStringLiteral("The print server %1 asks for the password of %2.")
                     .arg(text::ShownLine(request.server), text::ShownLine(request.user));
  // Attempt 1 shows the question alone; from attempt 2 on the refusal stands in front of it.
  if (request.attempt > 1) text = QStringLiteral("The password was refused. ") + text;
  auto* explanation = new QLabel(text, this);
  explanation->setTextFormat(Qt::PlainText);  // it names the server as it was named
  explanation->setWordWrap(true);
  layout->addRow(explanation);
  UserEdit = new QLineEdit(request.user, this);
  UserEdit->setAccessibleName(QStringLiteral("User name"));
  PasswordEdit = new QLineEdit(this);
  PasswordEdit->setEchoMode(QLineEdit::Password);
  PasswordEdit->setAccessibleName(QStringLiteral("Password"));
  layout->addRow(QStringLiteral("&User name:"), UserEdit);
  layout->addRow(QStringLiteral("&Password:"), PasswordEdit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addRow(buttons);
  // The user box already holds the name from the request, so typing starts at the password.
  PasswordEdit->setFocus();
}

std::optional<network::PasswordAnswer> AskPasswordInDialog(const network::PasswordRequest& request) {
  TPasswordDialog dialog(request, QApplication::activeWindow());
  dialog.setWindowModality(Qt::ApplicationModal);
  std::optional<network::PasswordAnswer> answer;
  // Read before the clear below; the answer's own QString is not changed by it. The name may
  // differ from request.user, and an empty password still counts as an answer.
  if (ui::ExecDialog(dialog) == QDialog::Accepted)
    answer = network::PasswordAnswer{dialog.UserEdit->text(), dialog.PasswordEdit->text()};
  dialog.PasswordEdit->clear();
  return answer;
}
