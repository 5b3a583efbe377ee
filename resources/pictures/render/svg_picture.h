#pragma once

#include <QImage>
#include <QSize>
#include <QStringList>

// Renders SVG drawings, one over the other, to exactly `size` pixels (several pictures share a base
// drawing and add their own layer). Without alpha the result is laid on white and stored without an
// alpha channel; `mirrored` flips it left to right (the right hand is the left one in a mirror).
// A null image means one of the files could not be read.
QImage renderSvgPicture(const QStringList& layers, QSize size, bool alpha, bool mirrored);
