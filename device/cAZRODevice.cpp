/*
 * Finds this product's drives among the system's disk devices and builds one drive object for
 * each, wiring it to a transport port table, its disk description and its secure channel. Each
 * object owns its port table, its fingerprint-module session and one reference to the description,
 * and releases them on destruction. It reports a lock state derived from the disk kind found at
 * enumeration.
 */
#include "device/cAZRODevice.h"

#include <cstring>

#include "cObjectArray.h"
#include "device/port_table.h"
#include "device/cSCSIDiskDevice.h"

cAZRODevice::cAZRODevice(cDiskDeviceInfo* diskInfo, DiskKind kind) : mDiskKind(kind) {
  // The table first: when its allocation throws, no reference has been taken yet.
  mLinkCallbacks = new PTLinkCallbacks{};
  // The table's callbacks reach this object's mComm through CommOf, which follows the table's
  // owner word back to this object.
  azro::device::port_table::Fill<&cAZRODevice::CommOf>(*mLinkCallbacks, this);
  mDiskInfo = diskInfo != nullptr ? static_cast<cDiskDeviceInfo*>(diskInfo->AddRef()) : nullptr;
  mCrypto.SetDevice(this);
}

cAZRODevice::~cAZRODevice() {
  // The fingerprint session is closed before the description reference and the port table are
  // released.
  if (mPTSession != nullptr) PTClose(mPTSession);
  if (mDiskInfo != nullptr) mDiskInfo->Release();
  delete mLinkCallbacks;
}

cFMComm& cAZRODevice::CommOf(PTLinkCallbacks* table) { return static_cast<cAZRODevice*>(table->owner)->mComm; }

bool cAZRODevice::Enumerate(cObjectContainer* container) {
  if (container == nullptr) return false;
  cObjectArray disks;
  if (!cDiskDevice::Enumerate(&disks)) return false;

  disks.ResetIterator();
  while (cObject* item = disks.Next()) {
    auto* info = dynamic_cast<cDiskDeviceInfo*>(item);
    // Skips items that are not disk descriptions, describe another product, or are not present.
    if (info == nullptr || info->mDescription != kProductDescription || info->mPresentBl == 0) continue;
    cDiskDevice* device = cDiskDevice::CreateFromInfo(info);
    if (device == nullptr) continue;
    const DiskKind kind = DetectDiskKind(device);
    if (kind != kDiskKindUnknown) {
      auto* drive = new cAZRODevice(info, kind);
      container->Add(drive);
      // Release after Add drops the reference taken at creation, leaving the drive's lifetime to
      // the container.
      drive->Release();
    }
    // The opened disk device is released whether or not a drive object was made from it.
    device->Release();
  }
  disks.RemoveAll();
  return true;
}

DriveState cAZRODevice::GetState() const {
  switch (mDiskKind) {
    // A data disk means unlocked and an authentified disk means authentified; every other kind,
    // including unknown, reads as locked.
    case kDiskKindData: return kDriveStateUnlocked;
    case kDiskKindAuthentified: return kDriveStateAuthentified;
    default: return kDriveStateLocked;
  }
}
