/*
 * Parses the four primary entries of a DOS MBR sector, returning nullopt when the 0x55 0xAA
 * signature at bytes 510–511 is missing.
 */
#include "platform/partition_table.h"

namespace azro::platform::disks {
namespace {

constexpr std::size_t kTableOffset = 446;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kSlots = 4;

std::uint32_t LittleEndian32(std::span<const std::uint8_t> bytes) {
  // bytes[3] is widened first because shifting a promoted int holding 0x80 or more left by 24
  // would overflow.
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

std::optional<std::vector<PartitionEntry>> ReadDosPartitions(std::span<const std::uint8_t, kSectorBytes> sector) {
  if (sector[510] != 0x55 || sector[511] != 0xAA) return std::nullopt;
  std::vector<PartitionEntry> entries;
  for (std::size_t slot = 0; slot < kSlots; ++slot) {
    const auto entry = sector.subspan(kTableOffset + slot * kEntrySize, kEntrySize);
    // Each 16-byte entry has its type at 4, its first sector at 8 and its sector count at 12. Slot
    // 1, for example, starts at 446 + 16 = 462.
    PartitionEntry partition{entry[4], LittleEndian32(entry.subspan(8, 4)), LittleEndian32(entry.subspan(12, 4))};
    // Empty slots are dropped, so result indices need not match slot numbers. An empty vector
    // means the signature was valid but no partition was defined.
    if (partition.type != 0 && partition.sectorCount != 0) entries.push_back(partition);
  }
  return entries;
}

}  // namespace azro::platform::disks
