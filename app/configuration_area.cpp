/*
 * Writes the configuration word into an area buffer, lowest byte first.
 */
#include "app/configuration_area.h"

bool stampConfigurationWord(std::span<std::uint8_t> area) {
  if (area.size() < configurationWordOffset + 4) return false;
  std::uint32_t value = configurationWord;
  for (std::size_t i = 0; i < 4; ++i, value >>= 8)
    area[configurationWordOffset + i] = static_cast<std::uint8_t>(value & 0xff);
  return true;
}
