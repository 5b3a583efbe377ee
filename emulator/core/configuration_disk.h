// The small disk a locked drive presents: its signature in sector 1, the packet sector 2 served by the
// firmware, and plain storage everywhere else, kept in the drive's state.
#pragma once

#include "emulator/core/packet_firmware.h"
#include "emulator/core/sector_disk.h"
#include "emulator/core/state_store.h"

namespace azro::emulator {

inline constexpr std::uint32_t kConfigurationDiskBlocks = 2048;

class ConfigurationDisk final : public SectorDisk {
 public:
  ConfigurationDisk(StateStore& state, PacketFirmware& firmware);
  std::uint32_t BlockCount() const override { return kConfigurationDiskBlocks; }
  bool Read(std::uint32_t lba, Sector& sector) override;
  // The signature sector is read-only.
  WriteOutcome Write(std::uint32_t lba, const Sector& sector) override;

 private:
  StateStore& mState;
  PacketFirmware& mFirmware;
};

}  // namespace azro::emulator
