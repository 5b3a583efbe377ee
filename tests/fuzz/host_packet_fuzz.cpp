// The host's secure packet opener: any 512 bytes read from the packet sector, with or without an encryption key,
// are refused or opened without reading or writing outside the packet.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "device/cAZROCrypto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte chooses whether a key is in force; the rest is the packet (padded with zeros).
  const bool encrypted = (data[0] & 1) != 0;
  std::array<std::uint8_t, 512> packet{};
  std::copy_n(data + 1, std::min<std::size_t>(size - 1, packet.size()), packet.begin());
  const std::array<std::uint8_t, 16> macKey{0x4D, 0x41, 0x43};
  const std::array<std::uint8_t, 16> encKey{0x45, 0x4E, 0x43};
  std::array<std::uint8_t, 8> chain{};
  cAZROCrypto::OpenPacket(packet.data(), macKey.data(), encrypted ? encKey.data() : nullptr, chain.data());
  return 0;
}
