#include "emulator/core/crc8_maxim.h"

namespace azro::emulator {

// Bit by bit on purpose: the host computes the same check with a table, so the two stay independent.
std::uint8_t Crc8Maxim(std::span<const std::uint8_t> data) {
  std::uint8_t crc = 0;
  for (std::uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint8_t>((crc >> 1) ^ 0x8C) : (crc >> 1);
  }
  return crc;
}

}  // namespace azro::emulator
