/*
 * Cartridge command class: its handshake puts the cartridge table, reversed, right before the
 * caller's bytes, with the vendor and generic tables in front of it.
 */
#include "scsi/ScsiCartridge.h"

#include <azro/drive_settings.h>

#include "scsi/handshake_chain.h"

namespace VelmoScsiLib {

ScsiCartridge::ScsiCartridge(const VelmoSDK::SmartPtr<DriveInfo>& driveInfo) : ScsiVelmoVendor(driveInfo) {}

bool ScsiCartridge::SendHandshake(const std::vector<std::uint8_t>& bytes) {
  return ScsiVelmoVendor::SendHandshake(azro::scsi::PrependTable(bytes, azro::settings::kHandshakeTableCartridge));
}

}  // namespace VelmoScsiLib
