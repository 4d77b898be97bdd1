#include "dialogs/time_out_box_unit.h"

#include "platform/ui/error_report.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/modal_windows.h"
#include "platform/ui/placement.h"
#include "platform/ui/ui_timer.h"
#include "text/shown_text.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kFirstStepMs = 100;
// The label sits 3 pixels inside the panel on every side.
constexpr int kTextInset = 3;

// `whole` / 2 − `part` / 2 taken to the nearest whole number, a half going to the even neighbour.
int CentredLeft(int whole, int part) { return static_cast<int>(std::nearbyint(whole / 2.0 - part / 2.0)); }

}  // namespace

TTimeOutBox::TTimeOutBox(QWidget* mainWindow) : QDialog(mainWindow) {
  setObjectName(QStringLiteral("TimeOutBox"));
  // A fixed frame with a caption only: no system menu and no title-bar buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(ui::LayoutFont(QStringLiteral("MS Sans Serif"), 13));
  // Set here as well as on showing, so that whoever watches the box come up reads its caption.
  setWindowTitle(QApplication::applicationName());

  // Placed once as designed; every showing sizes the box and its controls to the text.
  resize(ui::Scaled(279), ui::Scaled(57));

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(1);
  Panel1->setGeometry(ui::Scaled(QRect(0, 0, 279, 22)));

  Text = new QLabel(Panel1);
  Text->setObjectName(QStringLiteral("Text"));
  Text->setTextFormat(Qt::PlainText);
  Text->setWordWrap(false);
  Text->setGeometry(ui::Scaled(QRect(kTextInset, kTextInset, 273, 16)));

  CloseButton = new QPushButton(QStringLiteral("&Close"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->setDefault(true);
  CloseButton->setGeometry(ui::Scaled(QRect(0, 32, 75, 25)));
  ui::SetDefaultAndCancel(*this, CloseButton, CloseButton);
  connect(CloseButton, &QPushButton::clicked, this, ui::Handler_([this] { CloseButtonClick(); }));

  TimeOutTimer = new ui::TTimer(this);
  TimeOutTimer->SetEnabled(false);
  TimeOutTimer->SetOnTimer([this](QObject*) { TimeOutTimerTimer(); });
}

void TTimeOutBox::ShowTimeOutBox(const QString& text, int seconds) {
  Text->setText(text::ShownText(text));
  Text->adjustSize();
  // The panel fits its label.
  Panel1->resize(Panel1->width(), Text->height() + 2 * kTextInset);
  TimeOutMs = std::clamp(seconds, 0, kLongestSeconds) * 1000;
  ui::ExecDialog(*this);
}

void TTimeOutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ui::Guarded([this] { FormShow(); });
}

void TTimeOutBox::FormShow() {
  TimeOutTimer->SetInterval(kFirstStepMs);
  Panel1->resize(Text->width() + 4, Panel1->height());
  const int width = Panel1->width() + 4;
  CloseButton->move(CentredLeft(Panel1->width(), CloseButton->width()), CloseButton->y());
  const int height = Panel1->height() + CloseButton->height() + 20;
  CloseButton->move(CloseButton->x(), Panel1->height() + 10);
  setFixedSize(width, height);
  if (QWidget* over = parentWidget()) move(over->mapToGlobal(over->rect().center()) - rect().center());
  setWindowTitle(QApplication::applicationName());
  TimeOutTimer->SetEnabled(true);
}

void TTimeOutBox::TimeOutTimerTimer() {
  if (TimeOutTimer->Interval() == kFirstStepMs) {
    // The first tick after showing: the time-out proper starts now.
    TimeOutTimer->SetInterval(static_cast<std::uint32_t>(TimeOutMs));
    return;
  }
  TimeOutTimer->SetEnabled(false);
  close();
}

void TTimeOutBox::CloseButtonClick() { close(); }
