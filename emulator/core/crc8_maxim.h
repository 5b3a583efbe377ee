// CRC-8/MAXIM (reflected polynomial 0x31, initial value 0, no final XOR), the check byte of command 0xDE.
#pragma once

#include <cstdint>
#include <span>

namespace azro::emulator {

std::uint8_t Crc8Maxim(std::span<const std::uint8_t> data);

}  // namespace azro::emulator
