// The signature texts that tell the host which disk the drive presents (sector 1, or sector 33).
#pragma once

#include <string_view>

#include "emulator/core/sector_disk.h"

namespace azro::emulator {

inline constexpr std::uint32_t kSignatureSector = 1;
inline constexpr std::uint32_t kSecondSignatureSector = 33;
inline constexpr std::uint32_t kPacketSector = 2;

inline constexpr std::string_view kDataDiskSignature = "Velmo AzroDrive Disk";
inline constexpr std::string_view kConfigurationDiskSignature = "Velmo AzroDrive Configuration Disk";

// A sector that starts with the text and its terminating zero byte; the rest is zero.
Sector SignatureSector(std::string_view text);

}  // namespace azro::emulator
