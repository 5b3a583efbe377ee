#include "emulator/core/handshake_check.h"

#include <algorithm>
#include <array>
#include <vector>

#include <azro/drive_settings.h>

#include "wire/user_client_wire.h"

namespace azro::emulator {
namespace {

// The data bytes each chain sends: every class puts its own table reversed in front of its base's.
std::vector<std::uint8_t> GenericChainBytes() {
  const auto& generic = settings::kHandshakeTableGeneric;
  return {generic.rbegin(), generic.rend()};
}

std::vector<std::uint8_t> CartridgeChainBytes() {
  std::vector<std::uint8_t> bytes = GenericChainBytes();
  const auto& vendor = settings::kHandshakeTableVendor;
  bytes.insert(bytes.end(), vendor.rbegin(), vendor.rend());
  bytes.insert(bytes.end(), settings::kHandshakeTableCartridge.begin(), settings::kHandshakeTableCartridge.end());
  return bytes;
}

}  // namespace

bool HandshakeAccepted(std::span<const std::uint8_t> record) {
  if (record.size() != wire::kHandshakeSize) return false;
  std::array<std::uint8_t, wire::kHandshakeSize> plain{};
  std::transform(record.begin(), record.end(), plain.begin(),
                 [](std::uint8_t byte) { return static_cast<std::uint8_t>(byte ^ settings::kHandshakeWhiteningMask); });

  // The count travels in the host's byte order, which is little-endian on every host we serve.
  const std::size_t count = plain[0] | (plain[1] << 8);
  const std::uint8_t key = plain[2];
  if (count > wire::kHandshakeMaxData || key >= 8 || (key & 1) == 0) return false;

  std::vector<std::uint8_t> data(count);
  std::transform(plain.begin() + 3, plain.begin() + 3 + count, data.begin(),
                 [key](std::uint8_t byte) { return static_cast<std::uint8_t>(byte ^ key); });
  return data == CartridgeChainBytes() || data == GenericChainBytes();
}

}  // namespace azro::emulator
