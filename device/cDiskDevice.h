// A disk device: whole-block reads and writes at byte offsets on one drive.
#pragma once

#include <cstdint>

#include "cObject.h"
#include "cObjectContainer.h"
#include "device/cDiskDeviceInfo.h"

class cDiskDevice : public cObject {
 public:
  cDiskDevice() = default;
  ~cDiskDevice() override;

  // Fills the container with one description per connected drive of our product; on failure it is emptied.
  static bool Enumerate(cObjectContainer* container);
  // A new device for the description, holding a reference to it; the caller releases the device.
  static cDiskDevice* CreateFromInfo(cDiskDeviceInfo* info);

  // Size and offset must be whole multiples of the description's block size. The done count is set to
  // the size once a transfer is attempted: the result alone tells whether it happened.
  bool Read(void* buffer, std::uint32_t size, std::uint64_t offset, std::uint32_t& done);
  bool Write(void* buffer, std::uint32_t size, std::uint64_t offset, std::uint32_t& done);

  virtual bool Open(cDiskDeviceInfo* info) = 0;
  virtual bool Transfer(bool read, void* buffer, std::uint32_t size, std::uint64_t offset, std::uint32_t& done) = 0;

 protected:
  bool Access(bool read, void* buffer, std::uint32_t size, std::uint64_t offset, std::uint32_t& done);

  cDiskDeviceInfo* mInfoPt = nullptr;  // one reference held; set by CreateFromInfo
};
