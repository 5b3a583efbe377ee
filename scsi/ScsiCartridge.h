// The command object through which a disk device reads and writes the drive.
#pragma once

#include "scsi/ScsiVelmoVendor.h"

namespace VelmoScsiLib {

class ScsiCartridge : public ScsiVelmoVendor {
 public:
  explicit ScsiCartridge(const VelmoSDK::SmartPtr<DriveInfo>& driveInfo);

  bool SendHandshake(const std::vector<std::uint8_t>& bytes) override;
};

}  // namespace VelmoScsiLib
