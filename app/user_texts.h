// How rights and fingers are shown: translated texts (context azrousertext) and pictures.
#pragma once

#include <QPixmap>
#include <QString>

// 0 "Read only", 1 "Read and write", else empty.
QString rightsText(int rights);
// The picture of the rights, a null picture for unknown rights.
QPixmap rightsPixmap(int rights);
// The name of finger 0..9 (left little finger to right little finger), else empty.
QString fingerName(unsigned fingerIndex);
