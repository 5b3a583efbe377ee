// What the fingerprint module remembers across power cycles: its stored fingerprints with their
// application data, and its application-data areas. Kept in the drive's state under "module.".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "emulator/core/state_store.h"

namespace azro::emulator {

inline constexpr std::size_t kMaxStoredFingers = 10;
inline constexpr std::size_t kMaxFingerData = 128;
inline constexpr std::size_t kMaxAreaData = 2027;
inline constexpr std::uint16_t kAreaCount = 16;
// Area 3 exists from the factory with this many bytes.
inline constexpr std::size_t kFactoryArea3Size = 32;

struct StoredFinger {
  std::uint32_t slot = 0;
  std::uint32_t finger = 0;  // which physical finger the template came from
  std::vector<std::uint8_t> data;
};

class FingerStore {
 public:
  explicit FingerStore(StateStore& state);

  const std::vector<StoredFinger>& Fingers() const { return mFingers; }
  // The new slot, or nothing when the memory is full.
  std::optional<std::uint32_t> Add(std::uint32_t finger);
  bool Remove(std::uint32_t slot);
  bool SetData(std::uint32_t slot, std::span<const std::uint8_t> data);
  std::optional<std::uint32_t> SlotOf(std::uint32_t finger) const;
  // A finger id that no stored template has.
  std::uint32_t NewFinger();

  // Nothing for an area number the module does not have.
  std::optional<std::vector<std::uint8_t>> Area(std::uint16_t area) const;
  bool SetArea(std::uint16_t area, std::span<const std::uint8_t> data);

 private:
  void Load();
  void Save();

  StateStore& mState;
  std::vector<StoredFinger> mFingers;
  std::uint32_t mNextSlot = 1;
  std::uint32_t mLastNewFinger = 0;
};

}  // namespace azro::emulator
