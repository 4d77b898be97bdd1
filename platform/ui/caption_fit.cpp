/*
 * Measures the captions of a window's controls against the room they have. The kind of control
 * decides where caption and room come from; other controls and empty captions are left out.
 * Buttons and check boxes ask their style, so the result depends on the style and font in use.
 */
#include "platform/ui/caption_fit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace ui {
namespace {

// A doubled marker stands for a real ampersand and is parked as \x01 while the single ones go:
// "Save && &Close" becomes "Save & Close".
QString Shown(QString caption) {
  caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
  caption.remove(QLatin1Char('&'));
  return caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// The room the style leaves a button's caption: the control less its frame, or its indicator.
int ButtonRoom(const QAbstractButton& button, QStyle::SubElement contents) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  return button.style()->subElementRect(contents, &option, &button).width();
}

}  // namespace

std::vector<CaptionFit> CaptionFits(const QWidget& window) {
  std::vector<CaptionFit> fits;
  // Direct children only: controls inside a nested container are not measured.
  for (const QWidget* control : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    CaptionFit fit;
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
      fit.caption = Shown(label->text());
      fit.room = label->contentsRect().width();
    } else if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
      fit.caption = Shown(box->text());
      // What is left after the indicator and its spacing.
      fit.room = ButtonRoom(*box, QStyle::SE_CheckBoxContents);
    } else if (const auto* button = qobject_cast<const QPushButton*>(control)) {
      fit.caption = Shown(button->text());
      fit.room = ButtonRoom(*button, QStyle::SE_PushButtonContents);
    } else {
      continue;
    }
    if (fit.caption.isEmpty()) continue;
    fit.control = control->objectName();
    fit.needed = control->fontMetrics().horizontalAdvance(fit.caption);
    fits.push_back(std::move(fit));
  }
  return fits;
}

}  // namespace ui
