#pragma once

#include <QIcon>
#include <QList>

namespace resources {

// The pictures of the queue tree, by index.
enum NodeImage : int { kQueueImage = 0, kPrintingImage = 1, kReadyImage = 2, kHeldImage = 3, kOtherImage = 4 };
QList<QIcon> NodeImages();
QIcon ProgramIcon();
// The pictures of the directory object classes, by class ordinal (30 of them).
QList<QIcon> ClassImages();

// The pictures of the boxes, drawn at every scale: the icons of message boxes (32 pixels) and the
// bitmaps of their buttons (16 pixels), the same pictures as the style's own.
enum BoxPictureKind : int {
  kInformationIcon,
  kWarningIcon,
  kCriticalIcon,
  kQuestionIcon,
  kOkButton,
  kCancelButton,
  kYesButton,
  kNoButton
};
QIcon BoxPicture(BoxPictureKind kind);

}  // namespace resources
