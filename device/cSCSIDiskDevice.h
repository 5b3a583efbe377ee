// The disk device of our drives: vendor reads and writes through a ScsiCartridge.
#pragma once

#include <cstdint>

#include "device/cDiskDevice.h"
#include "smartpointer"

namespace VelmoScsiLib {
class DriveInfo;
class ScsiCartridge;
}  // namespace VelmoScsiLib

// What every drive of our product answers to INQUIRY, and how this layer describes it.
inline constexpr char kProductVendor[] = "Velmo   ";
inline constexpr char kProductName[] = "AZRO crypt drive";
inline constexpr char kProductDescription[] = "Velmo    AZRO crypt drive";

class cSCSIDiskDevice : public cDiskDevice {
 public:
  // Out of line: the SCSI classes stay inside the library.
  cSCSIDiskDevice();
  ~cSCSIDiskDevice() override;

  bool Open(cDiskDeviceInfo* info) override;
  bool Transfer(bool read, void* buffer, std::uint32_t size, std::uint64_t offset, std::uint32_t& done) override;

  static bool EnumerateDrives(cObjectContainer* container);
  // BSD name of the first connected drive with exactly this serial number, allocated with malloc for
  // the caller to free; null when there is none, and for an empty serial number.
  static char* FindBsdNameBySerial(const char* serial);

 protected:
  VelmoSDK::SmartPtr<VelmoScsiLib::ScsiCartridge> mCartridge;
  VelmoSDK::SmartPtr<VelmoScsiLib::DriveInfo> mDriveInfo;
};
