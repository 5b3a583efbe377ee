// The data disk an unlocked drive presents.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "emulator/core/sector_disk.h"

namespace azro::emulator {

// The smallest data disk: it must hold both signature places.
inline constexpr std::uint32_t kMinimumDataBlocks = 34;

// Opens the image file, or creates it with the given number of blocks and the data-disk signature in sector 1
// when it does not exist; an empty path keeps a new disk of that size in memory.
// Throws std::runtime_error when the image cannot be opened or created or is smaller than kMinimumDataBlocks,
// std::invalid_argument when a new disk would be that small.
std::unique_ptr<SectorDisk> OpenDataDisk(const std::string& imagePath, std::uint32_t blocksWhenCreated);

}  // namespace azro::emulator
