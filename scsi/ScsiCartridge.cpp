#include "scsi/ScsiCartridge.h"

#include <azro/drive_settings.h>

#include "scsi/HandshakeChain.h"

namespace VelmoScsiLib {

ScsiCartridge::ScsiCartridge(const VelmoSDK::SmartPtr<DriveInfo>& driveInfo) : ScsiVelmoVendor(driveInfo) {}

bool ScsiCartridge::SendHandshake(const std::vector<std::uint8_t>& bytes) {
  return ScsiVelmoVendor::SendHandshake(PrependTable(bytes, azro::settings::kHandshakeTableCartridge));
}

}  // namespace VelmoScsiLib
