#include "app/device_list.h"

#include "app/azro_crypt_device.h"

#include "cObjectArray.h"
#include "device/cAZRODevice.h"

QList<AZROcryptDevice*> deviceList;

QList<AZROcryptDevice*>* getDeviceList() {
  cObjectArray drives;
  if (!cAZRODevice::Enumerate(&drives)) return &deviceList;
  drives.ResetIterator();
  while (cObject* item = drives.Next()) {
    auto* drive = dynamic_cast<cAZRODevice*>(item);
    if (!drive) continue;
    const DriveState state = drive->GetState();
    if (state == kDriveStateLocked || state == kDriveStateAuthentified) deviceList.append(new AZROcryptDevice(drive));
  }
  return &deviceList;
}

bool cleanDeviceList() {
  // Taken out first: the fatal path, met while closing, cleans the list again.
  const QList<AZROcryptDevice*> sessions = std::exchange(deviceList, {});
  bool result = true;
  for (AZROcryptDevice* session : sessions) {
    if (result) result = session->close();
  }
  for (AZROcryptDevice* session : sessions) {
    // A stuck worker may still be using an abandoned session: it stays until the process ends.
    if (!session->isAbandoned()) delete session;
  }
  return result;
}
