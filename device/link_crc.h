// CRC-16/XMODEM of the link frames: polynomial 0x1021, initial 0, MSB first, no final XOR.
#pragma once

#include <cstdint>

namespace azro::device {

std::uint16_t Crc16Add(std::uint16_t aCrc, std::uint8_t aByte);

}  // namespace azro::device
