#pragma once

#include <QString>

namespace nwlib {

// The information message: every ";" of the text becomes a line break, the mouse pointer is the
// default pointer while the modal box (caption "Information") shows, and is restored afterwards.
void InfoMessage(const QString& text);

}  // namespace nwlib
