#pragma once

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class QFont;
class QWidget;

namespace ui {

enum class Anchor { Left = 1, Top = 2, Right = 4, Bottom = 8 };
Q_DECLARE_FLAGS(Anchors, Anchor)
Q_DECLARE_OPERATORS_FOR_FLAGS(Anchors)

inline constexpr Anchors kAllSides = Anchor::Left | Anchor::Top | Anchor::Right | Anchor::Bottom;

// Window layouts are made at 120 pixels per inch; this is the factor to the screen's resolution.
double LayoutScale();
int Scaled(int layoutPixels);
QRect Scaled(QRect layoutRect);
// A font of the given character height in layout pixels.
QFont LayoutFont(const QString& family, int layoutPixelHeight);

// Places the controls of one window from its layout table and keeps each at its anchored
// distances when the window is resized.
class TFormPlacement : public QObject {
 public:
  // `client` is the area the controls live in, `layoutClient` its size in the layout.
  TFormPlacement(QWidget& client, QSize layoutClient);

  void Place(QWidget& control, QRect layoutRect, Anchors anchors);
  QSize ClientSize() const { return clientSize_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QPointer<QWidget> control;
    QRect rect;  // scaled, relative to the client at its layout size
    Anchors anchors;
  };
  void Apply(const Entry& entry, QSize now) const;

  QWidget& client_;
  QSize clientSize_;
  std::vector<Entry> entries_;
};

}  // namespace ui
