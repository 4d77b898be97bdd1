#pragma once

#include <QMetaObject>

namespace ui {

// Makes assistive technology read every widget of this class as a window (a frame) named by its
// title, as it reads dialogs, instead of as a filler: a plain widget shown as a top-level window
// is a window to the user. Call before the first such widget is shown.
void ReadAsWindow(const QMetaObject& windowClass);

}  // namespace ui
