#pragma once

#include <QPoint>

class QWidget;

namespace testing_support {

// A left click on a widget as the user's comes: through the window system to the widget's window,
// where a modal window that blocks it keeps the click out (a click sent to the widget itself gets
// past modality).
void ClickAsUser(QWidget* widget);

// Whether a click on a spot of the window where nothing is (near its top left corner) gets
// through the window system to the window: false while another window's modality blocks it.
bool TakesUserClicks(QWidget* window);

}  // namespace testing_support
