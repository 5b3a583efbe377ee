#include "device/cSCSIDiskDevice.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "device/cSCSIDiskDeviceInfo.h"
#include "scsi/DriveInfo.h"
#include "scsi/DriveList.h"
#include "scsi/ScsiCartridge.h"

namespace {

constexpr std::uint64_t kDefaultCapacity = 65536;
constexpr std::uint32_t kDefaultBlockSize = 512;

VelmoScsiLib::DriveList ScanProductDrives(bool& scanned) {
  VelmoScsiLib::DriveList drives;
  scanned = drives.Scan();
  if (!scanned) return {};
  return drives.Filter(kProductVendor, kProductName);
}

}  // namespace

cSCSIDiskDevice::cSCSIDiskDevice() = default;
cSCSIDiskDevice::~cSCSIDiskDevice() = default;

bool cSCSIDiskDevice::Open(cDiskDeviceInfo* info) {
  auto* scsiInfo = dynamic_cast<cSCSIDiskDeviceInfo*>(info);
  if (scsiInfo == nullptr) return false;
  mDriveInfo = scsiInfo->mDriveInfo;
  mCartridge = VelmoSDK::SmartPtr<VelmoScsiLib::ScsiCartridge>(new VelmoScsiLib::ScsiCartridge(mDriveInfo));
  // Only marked locally: this layer never switches the drive's own vendor mode.
  return mCartridge->SetVendorMode(1, 1);
}

bool cSCSIDiskDevice::Transfer(bool read, void* buffer, std::uint32_t size, std::uint64_t offset, std::uint32_t& done) {
  const std::uint32_t blockSize = mDriveInfo->mBlockSize != 0 ? mDriveInfo->mBlockSize : kDefaultBlockSize;
  done = size;
  // A count or an address that does not fit its CDB field is refused rather than cut short.
  const std::uint64_t blocks = size / blockSize;
  const std::uint64_t lba = offset / blockSize;
  if (blocks > std::numeric_limits<std::uint16_t>::max() || lba > std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  const auto blockCount = static_cast<std::uint16_t>(blocks);
  const auto address = static_cast<std::uint32_t>(lba);
  const bool sent = read ? mCartridge->VendorRead(address, blockCount, buffer, size)
                         : mCartridge->VendorWrite(address, blockCount, buffer, size);
  // A command the drive refused moved no data, whatever the buffer holds; nor did a read that came back short.
  return sent && mCartridge->StatusByte() == VelmoScsiLib::kScsiStatusGood &&
         (!read || mCartridge->ReceivedLength() == size);
}

bool cSCSIDiskDevice::EnumerateDrives(cObjectContainer* container) {
  bool scanned = false;
  VelmoScsiLib::DriveList drives = ScanProductDrives(scanned);
  if (!scanned) return false;
  bool added = false;
  for (auto& drive : drives) {
    auto* info = new cSCSIDiskDeviceInfo;
    info->mDriveInfo = drive;
    info->mCapacity = drive->mCapacity;
    info->mBlockSize = drive->mBlockSize;
    if (info->mCapacity == 0 || info->mBlockSize == 0) {
      info->mCapacity = kDefaultCapacity;
      info->mBlockSize = kDefaultBlockSize;
    }
    info->mPresentBl = 1;
    info->mDescription = kProductDescription;
    info->mSerial = drive->mSerial;
    added = container->Add(info) || added;
    info->Release();
  }
  // Items the container held before the call count too.
  return added || container->GetAt(0) != nullptr;
}

char* cSCSIDiskDevice::FindBsdNameBySerial(const char* serial) {
  // A drive without a serial number must not be taken for the one we look for.
  if (serial == nullptr || *serial == '\0') return nullptr;
  bool scanned = false;
  VelmoScsiLib::DriveList drives = ScanProductDrives(scanned);
  for (auto& drive : drives) {
    if (std::strcmp(drive->mSerial.c_str(), serial) != 0) continue;
    const std::string& name = drive->mEntry->GetName();
    auto* copy = static_cast<char*>(std::malloc(name.size() + 1));
    if (copy != nullptr) std::memcpy(copy, name.c_str(), name.size() + 1);
    return copy;
  }
  return nullptr;
}
