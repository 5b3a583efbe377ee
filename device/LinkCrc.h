// CRC-16/XMODEM of the link frames: polynomial 0x1021, initial 0, MSB first, no final XOR.
#pragma once

#include <cstdint>

std::uint16_t LinkCrcAdd(std::uint16_t aCrc, std::uint8_t aByte);
