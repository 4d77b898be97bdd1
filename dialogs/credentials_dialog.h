#pragma once

#include "platform/network/job_credentials.h"

#include <QDialog>

#include <vector>

class QLineEdit;
class TCredentialFieldsModel;

// Asks for the credentials a print server wants before it prints a job held for authentication:
// names the job, its queue and its server, and shows one field per value the server asks for, as
// the model of those fields gives them, in its order. The values stay in the model until the
// dialog is gone.
class TCredentialsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TCredentialsDialog(const network::CredentialsRequest& request, QWidget* parent = nullptr);

  TCredentialFieldsModel* Fields;
  // The form's edit boxes, one per row of the model.
  std::vector<QLineEdit*> Edits;
};

// The program's credentials question, shown modally; none when the user cancels.
std::optional<std::vector<network::CredentialField>> AskCredentialsInDialog(const network::CredentialsRequest& request);
