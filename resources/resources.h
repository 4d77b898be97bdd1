#pragma once

#include <QIcon>
#include <QList>

namespace resources {

// The pictures of the queue tree, by index: 0 queue, 1 printing, 2 ready, 3 held, 4 any other status.
QList<QIcon> NodeImages();
QIcon ProgramIcon();
// The pictures of the directory object classes, by class ordinal (30 of them).
QList<QIcon> ClassImages();

}  // namespace resources
