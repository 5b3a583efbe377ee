/*
 * Frames bytes for the module link. EncodeFrame builds a plain frame (type nibble, sequence and an
 * 11-bit length, the payload, and the CRC low byte first) and byte-stuffs it behind a start byte.
 * FrameDecoder reverses the stuffing one byte at a time and returns a Result when the second CRC
 * byte arrives, marking whether the CRC matched. Any bare start byte restarts decoding.
 */
#include "emulator/module/module_frame_codec.h"

namespace azro::emulator {
namespace {

constexpr std::uint8_t kStart = 0x02;
constexpr std::uint8_t kEscape = 0x10;

void Stuff(std::vector<std::uint8_t>& out, std::uint8_t byte) {
  switch (byte) {
    case 0x02:
    case 0x11:
    case 0x13:
      out.push_back(kEscape);
      // 0x02, 0x11 and 0x13 go out as 0x10 and the byte plus one, so 0x11 becomes 10 12 and a
      // start byte never appears inside a frame.
      out.push_back(static_cast<std::uint8_t>(byte + 1));
      break;
    case kEscape:
      out.push_back(kEscape);
      out.push_back(kEscape);
      break;
    default: out.push_back(byte);
  }
}

}  // namespace

// A bitwise CRC-16 with polynomial 0x1021, starting from 0, most significant bit first, with no
// final XOR.
std::uint16_t FrameCrc(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0;
  for (std::uint8_t byte : bytes) {
    crc ^= static_cast<std::uint32_t>(byte) << 8;
    for (int bit = 0; bit < 8; ++bit) {
      crc <<= 1;
      if (crc & 0x10000) crc ^= 0x11021;
    }
  }
  return static_cast<std::uint16_t>(crc);
}

std::vector<std::uint8_t> EncodeFrame(std::uint8_t type, std::uint8_t sequence, std::span<const std::uint8_t> payload,
                                      std::uint16_t crcDamage) {
  std::vector<std::uint8_t> plain;
  plain.reserve(payload.size() + 5);
  plain.push_back(static_cast<std::uint8_t>(type & 0x0F));
  // The sequence takes the high nibble and bits 8-10 of the length the low three bits. A 300-byte
  // payload, for example, gives length bytes 0x01 and 0x2C, and lengths above 2047 lose their high
  // bits.
  plain.push_back(static_cast<std::uint8_t>((sequence << 4) | ((payload.size() >> 8) & 0x07)));
  plain.push_back(static_cast<std::uint8_t>(payload.size() & 0xFF));
  plain.insert(plain.end(), payload.begin(), payload.end());
  // A nonzero crcDamage yields a frame that the decoder marks as not intact; 0 leaves the CRC as
  // computed.
  const std::uint16_t crc = FrameCrc(plain) ^ crcDamage;
  plain.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  plain.push_back(static_cast<std::uint8_t>(crc >> 8));

  std::vector<std::uint8_t> line{kStart};
  line.reserve(plain.size() * 2 + 1);
  for (std::uint8_t byte : plain) Stuff(line, byte);
  return line;
}

void FrameDecoder::Start() {
  mStage = Stage::Header;
  mEscaped = false;
  mBytes.clear();
  mPayloadLength = 0;
}

std::optional<FrameDecoder::Result> FrameDecoder::Take(std::uint8_t byte) {
  std::optional<Result> out;
  if (byte == kStart) {
    // A bare start byte always begins a frame, even inside one that was cut short.
    Start();
    return out;
  }
  // Bytes before the first start byte, or after a finished frame, are dropped.
  if (mStage == Stage::Idle) return out;
  if (mEscaped) {
    mEscaped = false;
    // Escape followed by 0x10 gives 0x10, and escape followed by any other byte x gives x - 1.
    Put(byte == kEscape ? kEscape : static_cast<std::uint8_t>(byte - 1), out);
  } else if (byte == kEscape) {
    mEscaped = true;
  } else {
    Put(byte, out);
  }
  return out;
}

void FrameDecoder::Put(std::uint8_t byte, std::optional<Result>& out) {
  mBytes.push_back(byte);
  if (mStage == Stage::Header && mBytes.size() == 3) {
    // Length bytes 0x01 and 0x2C give a payload of 300.
    mPayloadLength = static_cast<std::size_t>(mBytes[1] & 0x07) * 256 + mBytes[2];
    // A zero-length frame goes straight to its CRC.
    mStage = mPayloadLength == 0 ? Stage::Crc : Stage::Payload;
  } else if (mStage == Stage::Payload && mBytes.size() == 3 + mPayloadLength) {
    mStage = Stage::Crc;
  } else if (mStage == Stage::Crc && mBytes.size() == 5 + mPayloadLength) {
    const std::size_t plainSize = 3 + mPayloadLength;
    const std::uint16_t received = static_cast<std::uint16_t>(mBytes[plainSize] | (mBytes[plainSize + 1] << 8));
    Result result;
    // The CRC covers the three header bytes and the payload.
    result.intact = received == FrameCrc(std::span(mBytes).first(plainSize));
    result.frame.type = mBytes[0] & 0x0F;
    result.frame.sequence = mBytes[1] >> 4;
    result.frame.payload.assign(mBytes.begin() + 3, mBytes.begin() + static_cast<std::ptrdiff_t>(plainSize));
    out = std::move(result);
    // The decoder stays idle until the next start byte.
    mStage = Stage::Idle;
  }
}

}  // namespace azro::emulator
