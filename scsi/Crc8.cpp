#include "scsi/Crc8.h"

#include <array>

namespace VelmoScsiLib {
namespace {

// Polynomial 0x31 processed bit-reflected (0x8C), one entry per value of (crc XOR byte).
constexpr std::array<std::uint8_t, 256> MakeTable() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned value = 0; value < 256; ++value) {
    unsigned crc = value;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0x8C : crc >> 1;
    table[value] = static_cast<std::uint8_t>(crc);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kTable = MakeTable();

}  // namespace

std::uint8_t Crc8(const std::uint8_t* data, std::uint8_t length) {
  std::uint8_t crc = 0;
  for (std::uint8_t i = 0; i < length; ++i) crc = kTable[crc ^ data[i]];
  return crc;
}

}  // namespace VelmoScsiLib
