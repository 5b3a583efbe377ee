// The drive's Diffie-Hellman on the 1024-bit MODP group of RFC 2409, generator 2, in plain big-number
// arithmetic: values travel as 128-byte big-endian numbers, left-padded with zero bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace azro::emulator::secure {

using GroupValue = std::array<std::uint8_t, 128>;

class DriveKeyPair {
 public:
  // Nothing when the random generator or the arithmetic fails.
  static std::optional<DriveKeyPair> Generate();
  DriveKeyPair(const DriveKeyPair&) = default;
  DriveKeyPair& operator=(const DriveKeyPair&) = default;
  ~DriveKeyPair();

  const GroupValue& PublicValue() const { return mPublic; }
  // Refuses a peer value outside 2..p-2, which would give a secret anyone can guess.
  std::optional<GroupValue> SharedSecret(const GroupValue& peer) const;

 private:
  DriveKeyPair() = default;

  GroupValue mPrivate{};
  GroupValue mPublic{};
};

}  // namespace azro::emulator::secure
