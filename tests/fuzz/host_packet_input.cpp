/*
 * Builds the host fuzz target's 512-byte packet. The first input byte holds flags and the rest
 * fills the packet, zero-padded. When framing is asked for, the steps run in a fixed order:
 * signature, zeroed checksum, optional HMAC seal over the announced total length, optional
 * encryption of the cipher region with a zero chaining value, then the checksum. Sealing before
 * encrypting means the seal covers plaintext, and checksumming last means the checksum covers the
 * bytes as the opener reads them.
 */
#include "host_packet_input.h"

#include <algorithm>
#include <cstring>

#include "device/cAZROCrypto.h"
#include "device/packet_layout.h"

namespace azro::testing::host_packet_input {

namespace layout = azro::device::packet_layout;

Input MakeInput(const std::uint8_t* data, std::size_t size) {
  Input input;
  const std::uint8_t choice = data[0];
  input.encrypted = (choice & kEncrypted) != 0;
  // size - 1 needs size >= 1, which the caller checks.
  std::copy_n(data + 1, std::min(size - 1, input.packet.size()), input.packet.begin());
  if ((choice & kFramed) == 0) return input;

  std::uint8_t* packet = input.packet.data();
  std::memcpy(packet + layout::kSignatureOffset, layout::kSignature, sizeof layout::kSignature);
  // The total is read big-endian; for example, bytes 0x01 0x00 give 256.
  const std::size_t total =
      static_cast<std::size_t>(packet[layout::kTotalLengthOffset] << 8 | packet[layout::kTotalLengthOffset + 1]);
  packet[layout::kChecksumOffset] = 0;
  packet[layout::kChecksumOffset + 1] = 0;
  // A seal is taken over the total length with the seal's own bytes zero, as the opener checks it.
  if ((choice & kSealed) != 0 && total <= input.packet.size()) {
    std::memset(packet + layout::kSealOffset, 0, layout::kSealSize);
    std::uint8_t digest[layout::kDigestSize];
    cAZROCrypto::Hmac(packet, static_cast<std::uint16_t>(total), kMacKey.data(), layout::kKeySize, digest);
    std::memcpy(packet + layout::kSealOffset, digest, layout::kSealSize);
  }
  if (input.encrypted) {
    std::array<std::uint8_t, layout::kChainSize> chain{};
    cAZROCrypto::Encrypt(packet + layout::kCipherOffset, kEncKey.data(), chain.data(), layout::kCipherLength);
  }
  const std::uint16_t checksum = cAZROCrypto::Checksum(packet);
  packet[layout::kChecksumOffset] = static_cast<std::uint8_t>(checksum);
  packet[layout::kChecksumOffset + 1] = static_cast<std::uint8_t>(checksum >> 8);
  return input;
}

}  // namespace azro::testing::host_packet_input
