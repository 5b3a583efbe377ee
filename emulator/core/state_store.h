// The drive's persistent memory: named byte strings kept in the drive's state file.
// Each firmware part declares the keys it keeps (prefixed with its name, e.g. "secure.basekeys"); a file that
// holds a key nobody declared, or lacks one that is required, is a damaged memory and is refused.
// The file format is in docs/registry-format.md ("State file").
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/core/state_file_format.h"

namespace azro::emulator {

class StateStore {
 public:
  // An empty path keeps the state in memory only. A missing file is a memory never written: a factory-new
  // drive. Temporary files that a write cut short left beside the file are removed first. Throws std::runtime_error,
  // naming the file and what is wrong with it, when the file cannot be read or is damaged (cut, changed, or of another
  // format).
  explicit StateStore(std::string path);

  // Declarations, made by each owner before it uses its keys; declaring a key again changes nothing.
  // A key that every written memory holds; a memory never written reads it as the factory value.
  void Require(std::string_view key, std::span<const std::uint8_t> factoryValue);
  // A key that may be absent.
  void Allow(std::string_view key);
  // The keys "<prefix><n>" for n from 0 to count - 1, written in decimal; each may be absent.
  void AllowFamily(std::string_view prefix, std::uint32_t count);
  // Once every owner has declared its keys: throws std::runtime_error, naming the file, when the file holds a
  // key that was not declared or lacks a required one.
  void CheckKeys() const;

  std::optional<std::vector<std::uint8_t>> Get(std::string_view key) const;
  // Every change is written through to the file at once (atomically), as a drive's flash would keep it.
  // Throws std::invalid_argument for a key that was not declared and std::runtime_error when the file cannot
  // be written; the store is then unchanged.
  void Set(std::string_view key, std::span<const std::uint8_t> value);
  void Erase(std::string_view key);

 private:
  using Values = StateValues;
  bool Declared(std::string_view key) const;
  void Save(const Values& values) const;

  std::string mPath;
  bool mWritten = false;  // the memory was read from a file, so factory values do not apply
  Values mValues;
  std::map<std::string, bool, std::less<>> mKeys;               // declared keys: required or not
  std::map<std::string, std::uint32_t, std::less<>> mFamilies;  // declared prefixes and their counts
};

}  // namespace azro::emulator
