// The credentials dialog: the form its model of fields gives, what the user types, and cancel.

#include "dialogs/credential_fields_model.h"
#include "dialogs/credentials_dialog.h"
#include "tests/support/modal_answerer.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using network::CredentialField;
using testing_support::ModalAnswerer;

class CredentialsDialogTest : public ::testing::Test {
 protected:
  network::CredentialsRequest Request(int attempt = 1) const {
    return {"srv", "Q1", "7 (Payslips)",
            network::CredentialFields({"domain", "username", "password"}, QStringLiteral("jsmith")), attempt};
  }
  // Types `values` into the next dialog's fields, top to bottom, and presses Return.
  void Type(const QStringList& values) {
    answers.Then([this, values](const ui::ModalWindow& window) {
      auto* dialog = qobject_cast<TCredentialsDialog*>(window.widget);
      ASSERT_NE(dialog, nullptr);
      text = dialog->findChild<QLabel*>()->text();
      for (QLineEdit* edit : dialog->Edits) {
        offered << edit->text();
        masked << (edit->echoMode() == QLineEdit::Password);
        names << edit->accessibleName();
      }
      for (std::size_t at = 0; at < dialog->Edits.size(); ++at) {
        if (dialog->focusWidget() == dialog->Edits[at]) focused = static_cast<int>(at);
        dialog->Edits[at]->clear();
        QTest::keyClicks(dialog->Edits[at], values[static_cast<qsizetype>(at)]);
      }
      QTest::keyClick(dialog->Edits.back(), Qt::Key_Return);
    });
  }

  ModalAnswerer answers;
  QString text;
  QStringList offered, names;
  QList<bool> masked;
  int focused = -1;
};

TEST_F(CredentialsDialogTest, ShowsOneFieldPerValueInTheServersOrderAndGivesWhatWasTyped) {
  Type({"ACME", "jsmith", "s3cret"});
  const auto given = AskCredentialsInDialog(Request());
  ASSERT_TRUE(given);
  ASSERT_EQ(given->size(), 3u);
  EXPECT_EQ((*given)[0].keyword, "domain");
  EXPECT_EQ((*given)[0].value, "ACME");
  EXPECT_EQ((*given)[1].value, "jsmith");
  EXPECT_EQ((*given)[2].value, "s3cret");
  EXPECT_EQ(offered, (QStringList{"", "jsmith", ""}));
  EXPECT_EQ(masked, (QList<bool>{false, false, true}));
  EXPECT_EQ(names, (QStringList{"Domain", "User name", "Password"}));
  EXPECT_EQ(focused, 0) << "the first empty field takes the typing";
  EXPECT_EQ(text, "The print server srv holds job 7 (Payslips) of the queue Q1 until it is given your credentials.");
}

TEST_F(CredentialsDialogTest, SaysWhenTheServerRefusedWhatWasGiven) {
  Type({"", "jsmith", "again"});
  ASSERT_TRUE(AskCredentialsInDialog(Request(2)));
  EXPECT_TRUE(text.startsWith("The server refused the credentials. The print server srv")) << text.toStdString();
}

TEST_F(CredentialsDialogTest, CancelGivesNone) {
  answers.Then(ModalAnswerer::Dismiss);
  EXPECT_FALSE(AskCredentialsInDialog(Request()));
}

TEST(CredentialFieldsModel, HoldsTheValuesUntilTakenAndNoneAfter) {
  TCredentialFieldsModel model(network::CredentialFields({"username", "password"}, QStringLiteral("jsmith")));
  ASSERT_EQ(model.rowCount(), 2);
  const QModelIndex password = model.index(1);
  EXPECT_EQ(model.data(password).toString(), "&Password:");
  EXPECT_EQ(model.data(password, TCredentialFieldsModel::KeywordRole).toString(), "password");
  EXPECT_TRUE(model.data(password, TCredentialFieldsModel::MaskedRole).toBool());
  EXPECT_TRUE(model.flags(password) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.setData(password, QStringLiteral("pw")));
  const std::vector<CredentialField> taken = model.Take();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[1].value, "pw");
  EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
