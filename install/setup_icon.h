// The setup's icon: a disk with an arrow into a box, drawn rather than shipped.
#pragma once
#include <QPixmap>

namespace install {

QPixmap SetupIcon(int size = 32);

}  // namespace install
