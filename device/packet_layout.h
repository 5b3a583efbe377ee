// Byte layout of a SecurePacket (one 512-byte sector) and of the SecureMessage it carries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/packet_size.h"
#include "wire/secure_messages.h"

namespace azro::device::packet_layout {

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

// A message: a header of wire::kSecureMessageHeaderSize bytes (0, its type, its length with the header
// big-endian), then its data; at most wire::kSecureMessageMaxSize bytes in all.
constexpr std::size_t kMessageLengthOffset = 2;
constexpr std::size_t kMinTotalLength = kMessageOffset + wire::kSecureMessageHeaderSize;

inline void WriteMessageHeader(std::uint8_t* message, wire::SecureMessageType type, std::size_t length) {
  message[0] = 0;
  message[1] = type;
  message[kMessageLengthOffset] = static_cast<std::uint8_t>(length >> 8);
  message[kMessageLengthOffset + 1] = static_cast<std::uint8_t>(length);
}

inline bool IsMessage(const std::uint8_t* message, wire::SecureMessageType type) {
  return message[0] == 0 && message[1] == type;
}

inline std::size_t MessageLength(const std::uint8_t* message) {
  return static_cast<std::size_t>((message[kMessageLengthOffset] << 8) | message[kMessageLengthOffset + 1]);
}

constexpr std::size_t kKeySize = 16;
constexpr std::size_t kChainSize = 8;
constexpr std::size_t kDigestSize = 20;

}  // namespace azro::device::packet_layout
