// Little-endian fields of the fingerprint commands and answers, read and written byte by byte.
#pragma once

#include <cstdint>

namespace azro::device {

inline std::uint16_t GetLe16(const std::uint8_t* aPt) { return static_cast<std::uint16_t>(aPt[0] | (aPt[1] << 8)); }

inline std::uint32_t GetLe32(const std::uint8_t* aPt) {
  return static_cast<std::uint32_t>(aPt[0]) | (static_cast<std::uint32_t>(aPt[1]) << 8) |
         (static_cast<std::uint32_t>(aPt[2]) << 16) | (static_cast<std::uint32_t>(aPt[3]) << 24);
}

inline void PutLe16(std::uint8_t* aPt, std::uint16_t aValue) {
  aPt[0] = static_cast<std::uint8_t>(aValue);
  aPt[1] = static_cast<std::uint8_t>(aValue >> 8);
}

inline void PutLe32(std::uint8_t* aPt, std::uint32_t aValue) {
  for (int lIndex = 0; lIndex < 4; ++lIndex) aPt[lIndex] = static_cast<std::uint8_t>(aValue >> (8 * lIndex));
}

}  // namespace azro::device
