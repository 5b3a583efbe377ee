// The text of the drive's state file: format version, one line per key, and an end line whose checksum
// covers everything before it, so that a cut, a changed byte or a dropped line is found on reading.
// The layout is documented in docs/registry-format.md ("State file").
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace azro::emulator {

using StateValues = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;

inline constexpr std::size_t kMaxStateKeyLength = 128;

// 1 to 128 printable ASCII characters, no blank.
bool IsValidStateKey(std::string_view key);

// What is wrong with a state file's text; the reader adds the file's name.
class StateFileDamage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string EncodeStateFile(const StateValues& values);
// Throws StateFileDamage saying what is wrong (and on which line).
StateValues DecodeStateFile(std::string_view text);

}  // namespace azro::emulator
