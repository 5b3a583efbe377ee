/*
 * Creates a SCSI disk device opened on this description. A device that fails to open is released,
 * and null is returned.
 */
#include "device/cSCSIDiskDeviceInfo.h"

#include "device/cSCSIDiskDevice.h"

cDiskDevice* cSCSIDiskDeviceInfo::CreateDevice() {
  auto* device = new cSCSIDiskDevice;
  if (!device->Open(this)) {
    device->Release();
    return nullptr;
  }
  return device;
}
