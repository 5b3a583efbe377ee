// CRC-8/MAXIM, the check byte of the vendor-mode command.
#pragma once

#include <cstdint>

namespace VelmoScsiLib {

std::uint8_t Crc8(const std::uint8_t* data, std::uint8_t length);

}  // namespace VelmoScsiLib
