/*
 * Converts layout coordinates to screen pixels and keeps controls anchored while their client area
 * resizes. Place stores each scaled rectangle as a baseline, and Apply works from that baseline
 * and not from the present geometry, so repeated resizes add up no error.
 */
#include "platform/ui/placement.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace ui {

double LayoutScale() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
  // At 96 dots per inch the factor is 0.8, so 100 layout pixels become 80.
  return dpi / 120.0;
}

int Scaled(int layoutPixels) { return static_cast<int>(std::lround(layoutPixels * LayoutScale())); }

QRect Scaled(QRect r) { return {Scaled(r.x()), Scaled(r.y()), Scaled(r.width()), Scaled(r.height())}; }

QFont LayoutFont(const QString& family, int layoutPixelHeight) {
  QFont font;
  // Where the layout's font is missing, a narrow face keeps the captions inside their controls.
  font.setFamilies({family, QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow")});
  // Qt needs a pixel size above zero, and a tiny height could round down to it.
  font.setPixelSize(std::max(1, Scaled(layoutPixelHeight)));
  return font;
}

TFormPlacement::TFormPlacement(QWidget& client, QSize layoutClient)
    : QObject(&client), client_(client), clientSize_(Scaled(layoutClient.width()), Scaled(layoutClient.height())) {
  client_.resize(clientSize_);
  client_.installEventFilter(this);
}

void TFormPlacement::Place(QWidget& control, QRect layoutRect, Anchors anchors) {
  entries_.push_back({&control, Scaled(layoutRect), anchors});
  Apply(entries_.back(), client_.size());
}

void TFormPlacement::Apply(const Entry& entry, QSize now) const {
  // The pointer turns null when the control is deleted; its entry stays and is skipped.
  if (!entry.control) return;
  const int dw = now.width() - clientSize_.width();
  const int dh = now.height() - clientSize_.height();
  QRect r = entry.rect;
  const bool left = entry.anchors.testFlag(Anchor::Left);
  const bool right = entry.anchors.testFlag(Anchor::Right);
  const bool top = entry.anchors.testFlag(Anchor::Top);
  const bool bottom = entry.anchors.testFlag(Anchor::Bottom);
  // Anchored on both sides a control stretches, on the far side alone it moves. With dw at 40, a
  // control at 10 and 100 wide becomes 140 wide, or moves to 50.
  if (left && right) r.setWidth(r.width() + dw);
  else if (right) r.moveLeft(r.left() + dw);
  if (top && bottom) r.setHeight(r.height() + dh);
  else if (bottom) r.moveTop(r.top() + dh);
  entry.control->setGeometry(r);
}

bool TFormPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &client_ && event->type() == QEvent::Resize) {
    for (const Entry& entry : entries_) Apply(entry, client_.size());
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace ui
