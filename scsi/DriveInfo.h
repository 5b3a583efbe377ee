// Descriptions of a drive and of the volumes carved out of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scsi/DriveEntry.h"
#include "smartpointer"

namespace VelmoScsiLib {

class DriveVolume {
 public:
  DriveVolume() = default;
  DriveVolume(const DriveVolume&) = delete;
  DriveVolume& operator=(const DriveVolume&) = delete;

  std::string mDevicePath;                // "/dev/" and the media object's BSD name
  VelmoSDK::SmartPtr<DriveEntry> mEntry;  // named with the same path, holding the media object
  std::string mMountPoint;                // empty when not mounted
  std::uint64_t mSize = 0;                // block size times total blocks of the mounted file system
  std::uint8_t mMountedBl = 0;
};

class DriveInfo {
 public:
  // Takes ownership of a newly created entry.
  explicit DriveInfo(DriveEntry* entry) : mEntry(entry) {}
  DriveInfo(const DriveInfo&) = delete;
  DriveInfo& operator=(const DriveInfo&) = delete;

  std::string mVendor;          // INQUIRY vendor field, 8 characters
  std::string mProduct;         // INQUIRY product field, 16 characters
  std::string mVendorSpecific;  // 6 vendor-specific INQUIRY bytes as they came
  std::string mSerial;          // from the registry
  std::uint8_t mRemovableBl = 0;
  std::uint32_t mBlockCount = 0;
  std::uint32_t mBlockSize = 0;
  std::uint64_t mCapacity = 0;
  std::vector<VelmoSDK::SmartPtr<DriveVolume>> mVolumes;
  VelmoSDK::SmartPtr<DriveEntry> mEntry;
};

using DriveInfoList = std::vector<VelmoSDK::SmartPtr<DriveInfo>>;

}  // namespace VelmoScsiLib
