// Little-endian fields of the module's messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace azro::emulator {

// Reads width bytes, low first: 34 12 gives 0x1234. The caller must keep offset + width within the
// span and width at most 4.
inline std::uint32_t ReadLe(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

// Only the low width bytes are written: AppendLe(out, 0x12345, 2) appends 45 23.
inline void AppendLe(std::vector<std::uint8_t>& out, std::uint32_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace azro::emulator
