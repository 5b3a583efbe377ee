// The drive's persistent memory: named byte strings kept in the drive's state file.
// Each firmware part owns the keys it uses (prefixed with its name, e.g. "secure.passphrase").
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
  explicit StateStore(std::string path);

  std::optional<std::vector<std::uint8_t>> Get(std::string_view key) const;
  // Every change is written through to the file at once (atomically), as a drive's flash would keep it.
  void Set(std::string_view key, std::span<const std::uint8_t> value);
  void Erase(std::string_view key);

 private:
  void Save() const;

  std::string mPath;
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> mValues;
};

}  // namespace azro::emulator
