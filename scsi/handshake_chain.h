// How each command class adds its handshake bytes: one at a time to the front, so they end up reversed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace azro::scsi {

inline std::vector<std::uint8_t> PrependTable(const std::vector<std::uint8_t>& bytes,
                                              std::span<const std::uint8_t> table) {
  std::vector<std::uint8_t> copy = bytes;
  for (std::uint8_t byte : table) copy.insert(copy.begin(), byte);
  return copy;
}

}  // namespace azro::scsi
