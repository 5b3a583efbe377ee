/*
 * Advances a CRC-16/XMODEM by one byte: the byte enters the high half, then eight shift-and-XOR
 * steps follow.
 */
#include "device/link_crc.h"

std::uint16_t azro::device::Crc16Add(std::uint16_t aCrc, std::uint8_t aByte) {
  std::uint16_t lCrc = static_cast<std::uint16_t>(aCrc ^ (aByte << 8));
  for (int lBit = 0; lBit < 8; ++lBit) {
    lCrc = (lCrc & 0x8000) ? static_cast<std::uint16_t>((lCrc << 1) ^ 0x1021) : static_cast<std::uint16_t>(lCrc << 1);
  }
  return lCrc;
}
