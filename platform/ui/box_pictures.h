#pragma once

// The pictures of the boxes: the icons of message boxes and the bitmaps of their buttons. The
// style's own are bitmaps of one or two sizes, blurred at 1.5 and 2 times; pictures drawn at every
// scale take their place.

#include <QIcon>
#include <QStyle>

#include <map>

namespace ui {

// From now on the application's style gives these pictures for these standard pixmaps, and its
// own for every other; called again, the new pictures replace the old.
void UseBoxPictures(std::map<QStyle::StandardPixmap, QIcon> pictures);

}  // namespace ui
