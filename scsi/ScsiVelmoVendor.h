// The drive's vendor commands: 0xDE switches vendor mode, 0xD8 and 0xDA read and write blocks.
#pragma once

#include <cstdint>

#include "scsi/ScsiGeneric.h"

namespace VelmoScsiLib {

class ScsiVelmoVendor : public ScsiGeneric {
 public:
  explicit ScsiVelmoVendor(const VelmoSDK::SmartPtr<DriveInfo>& driveInfo);

  // localOnly: only the flag changes, nothing is sent.
  bool SetVendorMode(std::uint8_t enable, std::uint8_t localOnly);
  // Refused without vendor mode. The block count and the buffer length are given independently.
  bool VendorRead(std::uint32_t lba, std::uint16_t blockCount, void* buffer, std::uint32_t length);
  bool VendorWrite(std::uint32_t lba, std::uint16_t blockCount, void* buffer, std::uint32_t length);
  bool SendHandshake(const std::vector<std::uint8_t>& bytes) override;

 protected:
  bool VendorTransfer(std::uint8_t opcode, std::uint32_t lba, std::uint16_t blockCount, void* buffer,
                      std::uint32_t length, bool toDevice);

  std::uint8_t mVendorModeBl = 0;
};

}  // namespace VelmoScsiLib
