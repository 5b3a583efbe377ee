// Byte strings written as hexadecimal in the known-answer tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace azro::testing {

// Spaces are dropped and the digits parsed in pairs. A single trailing digit is ignored, and a
// pair that does not start with a hex digit makes std::stoul throw.
inline std::vector<std::uint8_t> Hex(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  std::string digits;
  for (char c : text) {
    if (c != ' ') digits.push_back(c);
  }
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Each character becomes one byte, with no terminator.
inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace azro::testing
