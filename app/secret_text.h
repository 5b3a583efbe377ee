// Pass phrases are wiped from memory as soon as they are no longer needed, and never written to a core dump.
#pragma once

#include <QByteArray>
#include <QString>

// Overwrites the characters this string holds and empties it. A buffer shared with another
// string is not touched: the string takes its own copy first and wipes that.
void wipeText(QString& text);
void wipeText(QByteArray& text);

// Turns core dumps of this process off, before it holds any pass phrase; false when the system refused.
bool turnCoreDumpsOff();
