// Pass phrases are wiped from memory as soon as they are no longer needed.
#pragma once

#include <QByteArray>
#include <QString>

// Overwrites the characters this string holds and empties it. A buffer shared with another
// string is not touched: the string takes its own copy first and wipes that.
void wipeText(QString& text);
void wipeText(QByteArray& text);
