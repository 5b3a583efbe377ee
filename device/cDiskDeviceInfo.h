// Description of one drive's disk, as enumerated by the disk-device layer.
#pragma once

#include <cstdint>
#include <string>

#include "cObject.h"

class cDiskDevice;

class cDiskDeviceInfo : public cObject {
 public:
  cDiskDeviceInfo() = default;
  ~cDiskDeviceInfo() override = default;

  // A new device opened on this description; the caller owns its only reference. Callers go through
  // cDiskDevice::CreateFromInfo, which also ties the device to this description.
  virtual cDiskDevice* CreateDevice() = 0;

  std::string mDescription;
  std::uint64_t mCapacity = 0;   // bytes
  std::uint32_t mBlockSize = 0;  // bytes per block
  std::int32_t mPresentBl = 0;   // a medium is present
  std::string mSerial;
};
