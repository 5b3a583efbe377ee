// The DOS partition table (MBR) in a disk's first sector, as far as formatting needs it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace azro::platform::disks {

inline constexpr std::size_t kSectorBytes = 512;

struct PartitionEntry {
  std::uint8_t type = 0;  // e.g. 0x0C FAT32 with LBA addressing
  std::uint32_t firstSector = 0;
  std::uint32_t sectorCount = 0;
};

// The used entries of the four primary slots, in slot order; nullopt when the sector carries no
// DOS label (no 0x55 0xAA at its end).
std::optional<std::vector<PartitionEntry>> ReadDosPartitions(std::span<const std::uint8_t, kSectorBytes> sector);

}  // namespace azro::platform::disks
