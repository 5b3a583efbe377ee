// The host's secure packet opener: any 512 bytes read from the packet sector, with or without an encryption key,
// are refused or opened without reading or writing outside the packet. The target frames and seals what it is
// given when asked to (host_packet_input.h), so that the opener is fuzzed behind its checks too.
#include <array>
#include <cstddef>
#include <cstdint>

#include "device/cAZROCrypto.h"
#include "host_packet_input.h"

namespace input = azro::testing::host_packet_input;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  input::Input packet = input::MakeInput(data, size);
  std::array<std::uint8_t, 8> chain{};
  cAZROCrypto::OpenPacket(packet.packet.data(), input::kMacKey.data(),
                          packet.encrypted ? input::kEncKey.data() : nullptr, chain.data());
  return 0;
}
