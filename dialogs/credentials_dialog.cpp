/*
 * Builds a form from the fields of a credentials request, runs it modally and gives back the
 * filled fields. Each edit box starts with its row's value and writes typed text straight to the
 * model, so the answer is taken from the model and not from the boxes.
 */
#include "dialogs/credentials_dialog.h"

#include "dialogs/credential_fields_model.h"
#include "platform/ui/modal_windows.h"
#include "text/shown_text.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TCredentialsDialog::TCredentialsDialog(const network::CredentialsRequest& request, QWidget* parent)
    : QDialog(parent), Fields(new TCredentialFieldsModel(request.fields, this)) {
  setWindowTitle(QStringLiteral("Authenticate"));
  auto* layout = new QFormLayout(this);
  // One arg call puts in all three names, so a %1 or %2 inside a name stays as it is.
  QString text = QStringLiteral("The print server %1 holds job %2 of the queue %3 until it is given your credentials.")
                     .arg(text::ShownLine(request.server), text::ShownLine(request.job),
                          text::ShownLine(request.queue));
  if (request.attempt > 1) text = QStringLiteral("The server refused the credentials. ") + text;
  auto* explanation = new QLabel(text, this);
  explanation->setTextFormat(Qt::PlainText);  // it names what the server calls its job and queue
  explanation->setWordWrap(true);
  layout->addRow(explanation);
  for (int row = 0; row < Fields->rowCount(); ++row) {
    const QModelIndex index = Fields->index(row);
    auto* edit = new QLineEdit(Fields->data(index, Qt::EditRole).toString(), this);
    if (Fields->data(index, TCredentialFieldsModel::MaskedRole).toBool()) edit->setEchoMode(QLineEdit::Password);
    const QString label = Fields->data(index).toString();
    // Screen readers get the label without shortcut mark and colon: "&User name:" would be read as
    // "User name".
    edit->setAccessibleName(QString(label).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    // textEdited fires for the user's typing but not for clear or setText, so emptying the boxes
    // later does not reach the model. The captured index stays good because no row comes or goes
    // before Take.
    connect(edit, &QLineEdit::textEdited, Fields,
            [this, index](const QString& typed) { Fields->setData(index, typed); });
    layout->addRow(label, edit);
    Edits.push_back(edit);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addRow(buttons);
  // The first field with nothing in it yet is the one to type into.
  for (QLineEdit* edit : Edits)
    if (edit->text().isEmpty()) {
      edit->setFocus();
      break;
    }
}

// Accepting gives every field, blank ones included; any other outcome gives nullopt and leaves the
// values to the model's destructor.
std::optional<std::vector<network::CredentialField>> AskCredentialsInDialog(
    const network::CredentialsRequest& request) {
  TCredentialsDialog dialog(request, QApplication::activeWindow());
  dialog.setWindowModality(Qt::ApplicationModal);
  std::optional<std::vector<network::CredentialField>> answer;
  if (ui::ExecDialog(dialog) == QDialog::Accepted) answer = dialog.Fields->Take();
  for (QLineEdit* edit : dialog.Edits) edit->clear();
  return answer;
}
