// The drive's persistent memory: named byte strings kept in the drive's state file.
// Each firmware part owns the keys it uses (prefixed with its name, e.g. "secure.basekeys").
//
// State file (text, mode 0600): the first line is "azro-drive-state 1"; then one line per key, in key order:
// the key (1 to 128 printable ASCII characters, no blank), one blank, the value in lowercase hexadecimal
// (nothing after the blank for an empty value), a line feed. Every change rewrites the whole file through a
// temporary file in the same directory and a rename, so the file is always either the old or the new state.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace azro::emulator {

class StateStore {
 public:
  // An empty path keeps the state in memory only. A missing file is a factory-new drive.
  // Throws std::runtime_error when the file cannot be read or is damaged.
  explicit StateStore(std::string path);

  std::optional<std::vector<std::uint8_t>> Get(std::string_view key) const;
  // Every change is written through to the file at once (atomically), as a drive's flash would keep it.
  // Throws std::invalid_argument for a malformed key and std::runtime_error when the file cannot be written;
  // the store is then unchanged.
  void Set(std::string_view key, std::span<const std::uint8_t> value);
  void Erase(std::string_view key);

 private:
  using Values = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;
  void Save(const Values& values) const;

  std::string mPath;
  Values mValues;
};

}  // namespace azro::emulator
