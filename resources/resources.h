#pragma once

#include <QIcon>
#include <QList>

namespace resources {

// The pictures of the queue tree, by index: 0 queue, 1 printing, 2 ready, 3 held, 4 any other status.
QList<QIcon> NodeImages();
QIcon ProgramIcon();

}  // namespace resources
