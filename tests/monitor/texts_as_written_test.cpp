// What a server names, shown as it wrote it: Qt renders a text that looks like markup as rich
// text wherever a label or tooltip is left to guess, so that a job named "<img src=x><b>bold</b>"
// would show as a picture and a bold word. The window's tooltips, boxes and lines that show a
// server's text show it as written.

#include "dialogs/credentials_dialog.h"
#include "dialogs/password_dialog.h"
#include "platform/network/job_status.h"
#include "tests/support/completed_jobs_window.h"
#include "tests/support/tree_clicks.h"
#include "tests/support/window_test.h"

#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

const QString kMarkup = QStringLiteral("<img src=x><b>bold</b> & more");

// What a reader sees of a text shown in the given format: Qt's guess, for AutoText.
QString Rendered(const QString& text, Qt::TextFormat format) {
  if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text))) return text;
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText();
}

// The first label of a window that shows `text` somewhere in it, as rendered.
QString LabelShowing(const QWidget& window, const QString& text) {
  for (const QLabel* label : window.findChildren<QLabel*>())
    if (label->text().contains(text)) return Rendered(label->text(), label->textFormat());
  return QStringLiteral("(no label holds it)");
}

class TextsAsWritten : public FixtureWindowTest {
 protected:
  void SetUp() override {
    FixtureWindowTest::SetUp();
    Q1().jobs[0].description = kMarkup;
    Q1().jobs[0].details.Edit().status = network::status::kPrinting;
    Q1().jobs[0].details.Edit().printerMessage = kMarkup;
    Start({kQ1});
    ShowMainWindow(*main);
  }
  TTreeNode* Job() const { return Queue(0)->Child(0); }
};

TEST_F(TextsAsWritten, InTheJobsTooltip) {
  // The pointer rests on the job's row, as the user's does.
  QWidget* viewport = main->TreeView1->viewport();
  const QPoint at = viewport->mapTo(main.get(), PointOn(*main, Job(), ui::Hit::OnLabel));
  QTest::mouseMove(main->windowHandle(), at + QPoint(0, 1));
  QTest::mouseMove(main->windowHandle(), at);
  ASSERT_TRUE(PumpUntil([] { return QToolTip::isVisible(); })) << "no tooltip came up";
  EXPECT_EQ(Rendered(QToolTip::text(), Qt::AutoText), kMarkup) << QToolTip::text().toStdString();
  QToolTip::hideText();
}

TEST_F(TextsAsWritten, InTheInfoBox) {
  QString shown;
  ChooseFromMenu(*main, answers, Job(), main->JobMenuInfo, [&] {
    answers.Then([&](const ui::ModalWindow& window) {
      auto* box = qobject_cast<QMessageBox*>(window.widget);
      ASSERT_NE(box, nullptr) << window.caption.toStdString();
      shown = Rendered(box->text(), box->textFormat());
      ModalAnswerer::Dismiss(window);
    });
  });
  EXPECT_TRUE(shown.contains(kMarkup)) << shown.toStdString();
}

TEST_F(TextsAsWritten, InTheCompletedJobsWindowsFailure) {
  net->Fail(simnet::Operation::EndedJobs, kMarkup);
  TCompletedJobsForm* form = OpenCompletedJobs(*main, answers, Queue(0));
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return form->StatusLine->text().contains(kMarkup); }))
      << form->StatusLine->text().toStdString();
  EXPECT_TRUE(Rendered(form->StatusLine->text(), form->StatusLine->textFormat()).endsWith(kMarkup));
  form->close();
}

// The questions that name a server's job, queue and server.
TEST(TextsAsWrittenInQuestions, ThePasswordAndCredentialsDialogs) {
  ModalAnswerer answers;
  QString password, credentials;
  answers.Then([&](const ui::ModalWindow& window) {
    password = LabelShowing(*window.widget, QStringLiteral("asks for the password"));
    ModalAnswerer::Dismiss(window);
  });
  answers.Then([&](const ui::ModalWindow& window) {
    credentials = LabelShowing(*window.widget, QStringLiteral("until it is given your credentials"));
    ModalAnswerer::Dismiss(window);
  });
  AskPasswordInDialog({QStringLiteral("jsmith"), kMarkup, 1});
  AskCredentialsInDialog(
      {kMarkup, kMarkup, kMarkup, network::CredentialFields({"password"}, QStringLiteral("jsmith")), 1});
  EXPECT_TRUE(password.contains("The print server " + kMarkup + " asks")) << password.toStdString();
  EXPECT_EQ(credentials.count(kMarkup), 3) << credentials.toStdString();
}

}  // namespace
