// The module's own coding of link frames: start byte, header, payload, CRC-16/XMODEM, byte stuffing.
// Written apart from the library's transport so that each side checks the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace azro::emulator {

inline constexpr std::size_t kFrameMaxPayload = 2047;

enum class FrameType : std::uint8_t {
  Data = 0,
  Resend = 2,
  Busy = 8,
  BusyAck = 9,
  Query = 11,
};

struct Frame {
  std::uint8_t type = 0;
  std::uint8_t sequence = 0;
  std::vector<std::uint8_t> payload;
};

std::uint16_t FrameCrc(std::span<const std::uint8_t> bytes);

// The frame as it goes on the line. crcDamage is XORed into the CRC (a fault knob; 0 in normal use).
std::vector<std::uint8_t> EncodeFrame(std::uint8_t type, std::uint8_t sequence, std::span<const std::uint8_t> payload,
                                      std::uint16_t crcDamage = 0);

// Cuts the host's byte stream into frames; bytes outside a frame are dropped.
class FrameDecoder {
 public:
  struct Result {
    Frame frame;
    bool intact = false;  // false: the frame was damaged (bad CRC); only its arrival counts
  };
  // Takes one byte; gives a frame when this byte completed one.
  std::optional<Result> Take(std::uint8_t byte);

 private:
  enum class Stage { Idle, Header, Payload, Crc };
  void Start();
  void Put(std::uint8_t byte, std::optional<Result>& out);

  Stage mStage = Stage::Idle;
  bool mEscaped = false;
  std::vector<std::uint8_t> mBytes;  // header, payload and CRC, unstuffed
  std::size_t mPayloadLength = 0;
};

}  // namespace azro::emulator
