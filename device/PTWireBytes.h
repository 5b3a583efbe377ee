// Little-endian fields of commands and answers, read and written byte by byte.
#pragma once

#include <cstdint>

// Low byte first: the bytes 0x34, 0x12 read as 0x1234.
inline std::uint16_t PTGetU16(const std::uint8_t* aPt)
{
    return static_cast<std::uint16_t>(aPt[0] | (aPt[1] << 8));
}

// Each byte is widened before shifting, so the top byte's shift by 24 stays unsigned.
inline std::uint32_t PTGetU32(const std::uint8_t* aPt)
{
    return static_cast<std::uint32_t>(aPt[0]) | (static_cast<std::uint32_t>(aPt[1]) << 8) |
           (static_cast<std::uint32_t>(aPt[2]) << 16) | (static_cast<std::uint32_t>(aPt[3]) << 24);
}

// Writes the low byte first, the inverse of PTGetU16.
inline void PTPutU16(std::uint8_t* aPt, std::uint16_t aValue)
{
    aPt[0] = static_cast<std::uint8_t>(aValue);
    aPt[1] = static_cast<std::uint8_t>(aValue >> 8);
}

inline void PTPutU32(std::uint8_t* aPt, std::uint32_t aValue)
{
    // Byte i receives bits 8i to 8i+7 of the value.
    for (int lIndex = 0; lIndex < 4; ++lIndex) aPt[lIndex] = static_cast<std::uint8_t>(aValue >> (8 * lIndex));
}
