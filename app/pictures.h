// The pictures compiled into the program, looked up by their file names ("bkgnd-metal.jpg", ...).
#pragma once

#include <QPixmap>
#include <QString>

// The picture of that name, decoded once and then served from the pixmap cache; a null picture,
// with the trace "pixmap not found: <name>", when there is none.
QPixmap loadPixmap(const QString& name);
