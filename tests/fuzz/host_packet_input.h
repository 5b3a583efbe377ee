// How the host packet fuzz target turns its input into a packet read from the drive. Random bytes almost never
// carry the signature, checksum and seal a packet needs, so the target can frame and seal them itself, with the
// keys it then opens them with: the fuzzer reaches what the opener does behind those checks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace azro::testing::host_packet_input {

inline constexpr std::array<std::uint8_t, 16> kMacKey{0x4D, 0x41, 0x43};
inline constexpr std::array<std::uint8_t, 16> kEncKey{0x45, 0x4E, 0x43};

// What the first byte of an input asks for.
inline constexpr std::uint8_t kEncrypted = 0x01;  // the packet is encrypted with kEncKey, and opened with it
inline constexpr std::uint8_t kFramed = 0x02;     // the target writes the signature and the checksum
inline constexpr std::uint8_t kSealed = 0x04;     // ... and the seal, over the total length the packet gives

struct Input {
  std::array<std::uint8_t, 512> packet{};
  bool encrypted = false;
};

// The first byte chooses, the rest is the packet (padded with zeros); the chaining value starts at zero.
// Needs at least one byte.
Input MakeInput(const std::uint8_t* data, std::size_t size);

}  // namespace azro::testing::host_packet_input
