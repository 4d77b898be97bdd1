#pragma once

#include <QString>

#include <vector>

class QWidget;

namespace ui {

// Whether a control's fixed caption fits inside it in the font it is shown in.
struct CaptionFit {
  QString control;  // its object name
  QString caption;  // as shown, without the mnemonic's marker
  int needed = 0;   // pixels the caption takes
  int room = 0;     // pixels the control gives it
  bool Fits() const { return needed <= room; }
};

// The captions of the window's labels, buttons and check boxes, in the order they were made.
std::vector<CaptionFit> CaptionFits(const QWidget& window);

}  // namespace ui
