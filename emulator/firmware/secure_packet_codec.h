// The drive's side of the packet format of sector 2: framing, checksum, seal, cipher and chaining.
// Written apart from the library's code so that each side can be checked against the other.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "emulator/core/packet_firmware.h"

namespace azro::emulator::secure {

using Key = std::array<std::uint8_t, 16>;
using Chain = std::array<std::uint8_t, 8>;
using Digest = std::array<std::uint8_t, 20>;

inline constexpr std::size_t kSealOffset = 12;
inline constexpr std::size_t kMessageOffset = 32;

// The keys a packet is sealed and (when enc is set) encrypted with.
struct ChannelKeys {
  Key mac{};
  std::optional<Key> enc;
};

// RFC 1071 over the bytes, big-endian words, an odd last byte as a high byte, complemented.
std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes);
// Nothing when the digest could not be computed.
std::optional<Digest> HmacSha1(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);
// Two-key Triple DES (K1 K2 K1) in CBC mode over the whole 8-byte blocks of data, in place.
bool TripleDesCbc(std::span<std::uint8_t> data, const Key& key, const Chain& iv, bool encrypt);

// Recomputes the checksum of a packet from its total length and stores it, least significant byte first.
void StampChecksum(Packet& packet);

// Frames one message (header first, its own length field telling its size) into a packet; advances chain.
std::optional<Packet> Seal(std::span<const std::uint8_t> message, const ChannelKeys& keys, Chain& chain);

struct Opened {
  // Whether the packet got as far as its chaining value; chain is then the value after it.
  bool chainAdvanced = false;
  Chain chain{};
  // The message, exactly as long as its length field, when every check passed.
  std::optional<std::vector<std::uint8_t>> message;
};

// Checks a packet the host wrote, in the host's order, with the chaining value in force before it.
Opened Open(const Packet& packet, const ChannelKeys& keys, const Chain& chain);

}  // namespace azro::emulator::secure
