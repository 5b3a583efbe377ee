// Byte layout of a SecurePacket (one 512-byte sector) and of the SecureMessage it carries.
#pragma once

#include <cstddef>
#include <cstdint>

namespace azro::device::packet_layout {

constexpr std::size_t kPacketSize = 512;
constexpr std::uint8_t kSignature[8] = {0xAD, 0xDF, 0x57, 0xD9, 0xA1, 0xC4, 0xFF, 0x0A};

constexpr std::size_t kSignatureOffset = 0;
constexpr std::size_t kTotalLengthOffset = 8;  // big-endian
constexpr std::size_t kChecksumOffset = 10;    // least significant byte first
constexpr std::size_t kSealOffset = 12;
constexpr std::size_t kSealSize = 20;
constexpr std::size_t kMessageOffset = 32;

// The cipher covers offsets 12 to 507: the 62 whole blocks of the 500 bytes from the seal to the end.
constexpr std::size_t kCipherOffset = kSealOffset;
constexpr std::size_t kCipherLength = kPacketSize - kCipherOffset;

constexpr std::size_t kMessageHeaderSize = 4;
constexpr std::size_t kMessageLengthOffset = 2;  // big-endian, within the message
constexpr std::size_t kMessageMaxSize = 396;
constexpr std::size_t kMinTotalLength = kMessageOffset + kMessageHeaderSize;

constexpr std::size_t kKeySize = 16;
constexpr std::size_t kChainSize = 8;
constexpr std::size_t kDigestSize = 20;

}  // namespace azro::device::packet_layout
