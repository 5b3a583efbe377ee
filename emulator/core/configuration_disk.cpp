/*
 * Serves the configuration disk. Sector 1 is rebuilt from the signature text on each read, and
 * sector 2 is passed to and from the packet firmware. Every other sector lives in the state store
 * under a key per sector number.
 */
#include "emulator/core/configuration_disk.h"

#include <algorithm>
#include <string>

#include "emulator/core/disk_signatures.h"

namespace azro::emulator {
namespace {

// Only sectors holding something are kept; a missing key reads as zeros.
constexpr char kSectorKeyPrefix[] = "configdisk.sector.";
std::string SectorKey(std::uint32_t lba) { return kSectorKeyPrefix + std::to_string(lba); }

}  // namespace

ConfigurationDisk::ConfigurationDisk(StateStore& state, PacketFirmware& firmware) : mState(state), mFirmware(firmware) {
  mState.AllowFamily(kSectorKeyPrefix, kConfigurationDiskBlocks);
}

bool ConfigurationDisk::Read(std::uint32_t lba, Sector& sector) {
  if (lba == kSignatureSector) {
    sector = SignatureSector(kConfigurationDiskSignature);
  } else if (lba == kPacketSector) {
    sector = mFirmware.PacketToRead();
  } else {
    sector = {};
    auto stored = mState.Get(SectorKey(lba));
    // A missing key, or a stored value of the wrong size, leaves the sector all zeros.
    if (stored && stored->size() == kSectorSize) std::copy(stored->begin(), stored->end(), sector.begin());
  }
  return true;
}

WriteOutcome ConfigurationDisk::Write(std::uint32_t lba, const Sector& sector) {
  if (lba == kSignatureSector) return WriteOutcome::Protected;
  if (lba == kPacketSector) {
    mFirmware.PacketWritten(sector);
  } else if (std::all_of(sector.begin(), sector.end(), [](std::uint8_t byte) { return byte == 0; })) {
    mState.Erase(SectorKey(lba));
  } else {
    mState.Set(SectorKey(lba), sector);
  }
  return WriteOutcome::Written;
}

}  // namespace azro::emulator
