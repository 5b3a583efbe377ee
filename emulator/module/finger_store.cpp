/*
 * Keeps the fingerprint module's stored fingers and its application-data areas in the drive's
 * StateStore. The constructor registers the factory values with Require, and Load then parses the
 * fingers record and the next-slot counter into mFingers and mNextSlot. Add, Remove and SetData
 * each change the list in memory and then call Save, which rewrites both keys, so the stored state
 * follows every change. Areas are not cached: Area and SetArea read and write the state directly
 * under keys of the form "module.area.N".
 */
#include "emulator/module/finger_store.h"

#include <algorithm>
#include <string>

namespace azro::emulator {
namespace {

constexpr char kFingersKey[] = "module.fingers";
constexpr char kNextSlotKey[] = "module.next-slot";
constexpr char kAreaKeyPrefix[] = "module.area.";

// Area 3, for example, is kept under "module.area.3".
std::string AreaKey(std::uint16_t area) { return kAreaKeyPrefix + std::to_string(area); }

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  // Low byte first: 0x01020304 appends 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads a u32 at offset, advancing it; false when the bytes run out.
bool GetU32(const std::vector<std::uint8_t>& in, std::size_t& offset, std::uint32_t& value) {
  // The first test keeps the subtraction from wrapping when offset is already past the end.
  if (offset > in.size() || in.size() - offset < 4) return false;
  value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(in[offset + i]) << (8 * i);
  offset += 4;
  return true;
}

}  // namespace

FingerStore::FingerStore(StateStore& state) : mState(state) {
  // From the factory: no fingers, slots counted from 1, and area 3 of its factory size.
  mState.Require(kFingersKey, {});
  const std::uint8_t firstSlot[] = {1, 0, 0, 0};
  mState.Require(kNextSlotKey, firstSlot);
  mState.Require(AreaKey(3), std::vector<std::uint8_t>(kFactoryArea3Size, 0));
  mState.AllowFamily(kAreaKeyPrefix, kAreaCount);
  Load();
}

// Record: slot, finger, data length (u32 each, little-endian), data; back to back.
void FingerStore::Load() {
  // A next-slot value shorter than four bytes fails GetU32 and leaves mNextSlot at its initial 1.
  if (auto next = mState.Get(kNextSlotKey)) {
    std::size_t offset = 0;
    GetU32(*next, offset, mNextSlot);
  }
  auto bytes = mState.Get(kFingersKey);
  if (!bytes) return;
  std::size_t offset = 0;
  // Reading stops after kMaxStoredFingers (10) records; any later records are not loaded, and the
  // next Save writes the list without them.
  while (offset < bytes->size() && mFingers.size() < kMaxStoredFingers) {
    StoredFinger finger;
    std::uint32_t length = 0;
    // A record is rejected when its header is cut off, when it claims more than 128 data bytes, or
    // when fewer bytes remain than it claims.
    if (!GetU32(*bytes, offset, finger.slot) || !GetU32(*bytes, offset, finger.finger) ||
        !GetU32(*bytes, offset, length) || length > kMaxFingerData || bytes->size() - offset < length) {
      break;  // a damaged tail is forgotten, as a module would lose a torn flash record
    }
    finger.data.assign(bytes->begin() + static_cast<std::ptrdiff_t>(offset),
                       bytes->begin() + static_cast<std::ptrdiff_t>(offset + length));
    offset += length;
    // Keeps the counter above every loaded slot: if the stored next slot is 3 but a record has
    // slot 7, the counter becomes 8.
    mNextSlot = std::max(mNextSlot, finger.slot + 1);
    mFingers.push_back(std::move(finger));
  }
}

// The whole list is written on every call, in mFingers order, which is the order the fingers were
// added.
void FingerStore::Save() {
  std::vector<std::uint8_t> bytes;
  for (const StoredFinger& finger : mFingers) {
    PutU32(bytes, finger.slot);
    PutU32(bytes, finger.finger);
    PutU32(bytes, static_cast<std::uint32_t>(finger.data.size()));
    bytes.insert(bytes.end(), finger.data.begin(), finger.data.end());
  }
  mState.Set(kFingersKey, bytes);
  std::vector<std::uint8_t> next;
  PutU32(next, mNextSlot);
  mState.Set(kNextSlotKey, next);
}

// A new finger starts with no data, and slot numbers only count up, so the slot of a removed
// finger is not handed out again.
std::optional<std::uint32_t> FingerStore::Add(std::uint32_t finger) {
  if (mFingers.size() >= kMaxStoredFingers) return std::nullopt;
  const std::uint32_t slot = mNextSlot++;
  mFingers.push_back({slot, finger, {}});
  Save();
  return slot;
}

bool FingerStore::Remove(std::uint32_t slot) {
  // Only the first record with this slot is removed.
  auto it = std::find_if(mFingers.begin(), mFingers.end(), [&](const StoredFinger& f) { return f.slot == slot; });
  if (it == mFingers.end()) return false;
  mFingers.erase(it);
  Save();
  return true;
}

bool FingerStore::SetData(std::uint32_t slot, std::span<const std::uint8_t> data) {
  auto it = std::find_if(mFingers.begin(), mFingers.end(), [&](const StoredFinger& f) { return f.slot == slot; });
  // When the slot is unknown or the data is longer than 128 bytes, the store is left unchanged.
  if (it == mFingers.end() || data.size() > kMaxFingerData) return false;
  it->data.assign(data.begin(), data.end());
  Save();
  return true;
}

// Returns the first match in the order the fingers were added.
std::optional<std::uint32_t> FingerStore::SlotOf(std::uint32_t finger) const {
  for (const StoredFinger& stored : mFingers) {
    if (stored.finger == finger) return stored.slot;
  }
  return std::nullopt;
}

// The result is greater than both every stored finger id and the last id returned. With no stored
// fingers, the first call gives 0x80000000 and the next gives 0x80000001. With a stored finger
// 0x80000003, the result is 0x80000004. mLastNewFinger lives only in memory.
std::uint32_t FingerStore::NewFinger() {
  std::uint32_t highest = mLastNewFinger;
  for (const StoredFinger& stored : mFingers) highest = std::max(highest, stored.finger);
  // Fresh fingers lie in the upper half, away from the small numbers a test scripts.
  mLastNewFinger = std::max(highest + 1, 0x80000000u);
  return mLastNewFinger;
}

std::optional<std::vector<std::uint8_t>> FingerStore::Area(std::uint16_t area) const {
  if (area >= kAreaCount) return std::nullopt;
  // Once an area has been set it is read back as written. Area 3 holds 32 zero bytes from the
  // factory.
  if (auto bytes = mState.Get(AreaKey(area))) return bytes;
  // A valid area that has no state entry reads as empty.
  return std::vector<std::uint8_t>{};
}

bool FingerStore::SetArea(std::uint16_t area, std::span<const std::uint8_t> data) {
  // Area data is limited to 2027 bytes and goes straight into the state, with no copy kept here.
  if (area >= kAreaCount || data.size() > kMaxAreaData) return false;
  mState.Set(AreaKey(area), data);
  return true;
}

}  // namespace azro::emulator
