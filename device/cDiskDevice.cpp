/*
 * Ties each disk device to its description and checks block alignment before the subclass's
 * Transfer moves any data.
 */
#include "device/cDiskDevice.h"

#include "device/cSCSIDiskDevice.h"

cDiskDevice::~cDiskDevice() {
  if (mInfoPt != nullptr) mInfoPt->Release();
}

bool cDiskDevice::Enumerate(cObjectContainer* container) {
  if (container == nullptr) return false;
  // Only SCSI drives are enumerated. A failure empties the container, which also drops any items
  // it held before the call.
  if (cSCSIDiskDevice::EnumerateDrives(container)) return true;
  container->RemoveAll();
  return false;
}

cDiskDevice* cDiskDevice::CreateFromInfo(cDiskDeviceInfo* info) {
  if (info == nullptr) return nullptr;
  cDiskDevice* device = info->CreateDevice();
  if (device == nullptr) return nullptr;
  // If the reference cannot be taken, the new device is released and the caller gets null.
  if (info->AddRef() == nullptr) {
    device->Release();
    return nullptr;
  }
  device->mInfoPt = info;
  return device;
}

bool cDiskDevice::Access(bool read, void* buffer, std::uint32_t size, std::uint64_t offset, std::uint32_t& done) {
  if (mInfoPt == nullptr) return false;
  const std::uint32_t blockSize = mInfoPt->mBlockSize;
  // With 512-byte blocks, 1024 bytes at offset 512 pass, while 100 bytes, or any offset of 700,
  // are refused. A zero block size refuses every request.
  if (blockSize == 0 || size % blockSize != 0 || offset % blockSize != 0) return false;
  return Transfer(read, buffer, size, offset, done);
}

bool cDiskDevice::Read(void* buffer, std::uint32_t size, std::uint64_t offset, std::uint32_t& done) {
  return Access(true, buffer, size, offset, done);
}

bool cDiskDevice::Write(void* buffer, std::uint32_t size, std::uint64_t offset, std::uint32_t& done) {
  return Access(false, buffer, size, offset, done);
}
