// The sessions of all drives that can be configured, in the order the drives were found.
#pragma once

#include <QList>

class AZROcryptDevice;

// Not owning: cleanDeviceList deletes the sessions.
extern QList<AZROcryptDevice*> deviceList;

// Appends one new session per locked or authentified drive found; unlocked drives get none.
// The list is left as it was when the drives cannot be enumerated.
QList<AZROcryptDevice*>* getDeviceList();

// Closes the sessions in order until one close fails, then deletes them all (but those abandoned
// to a stuck worker) and empties the list; true when every close it made succeeded.
bool cleanDeviceList();
