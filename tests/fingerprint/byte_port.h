// Link ports for the tests: a PTLinkCallbacks table whose bytes go to a peer that the test chooses.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "device/PTLinkCallbacks.h"
#include "device/PTSession.h"
#include "emulator/module/module_frame_codec.h"

namespace azro::testing::fingerprint {

using Bytes = std::vector<std::uint8_t>;
using azro::emulator::Frame;

// Records every call of the table; bytes put since the last flush go to Flushed as one block,
// and GetChar asks Refill for more when its input is empty.
class BytePort {
 public:
  BytePort();
  virtual ~BytePort() = default;
  BytePort(const BytePort&) = delete;
  BytePort& operator=(const BytePort&) = delete;

  PTLinkCallbacks* Table() { return &mTable; }

  Bytes sent;  // every byte put, as on the line
  std::deque<std::uint8_t> input;
  int closes = 0;
  int purges = 0;
  std::vector<std::string> traces;

 protected:
  virtual void Flushed(std::span<const std::uint8_t> block) = 0;
  // Adds to input when the peer has something; the caller's clock cost included.
  virtual void Refill() = 0;

 private:
  static BytePort& Of(PTLinkCallbacks* table);
  PTLinkCallbacks mTable{};
  Bytes mUnflushed;
};

// A peer played by the test: each frame the host sends is decoded and handed to the responder,
// whose bytes become the host's input. An empty input costs 100 ms of the fake clock per read.
class ScriptedPort final : public BytePort {
 public:
  using Responder = std::function<Bytes(const Frame& frame)>;
  explicit ScriptedPort(Responder responder = {}) : mResponder(std::move(responder)) {}
  void SetResponder(Responder responder) { mResponder = std::move(responder); }

  std::vector<Frame> frames;  // what the host sent, decoded

 protected:
  void Flushed(std::span<const std::uint8_t> block) override;
  void Refill() override;

 private:
  Responder mResponder;
  azro::emulator::FrameDecoder mDecoder;
};

// Frames as the module would send them, built with the module's codec.
Bytes DataFrame(std::uint8_t sequence, const Bytes& payload);
// A one-part answer message (kind 0x08, value = its length) with the given header and fields.
Bytes AnswerPayload(std::int16_t status, const Bytes& fields = {}, std::uint8_t messageClass = 0);
Bytes Concat(std::initializer_list<Bytes> parts);
// An empty frame of another type, sequence 0.
Bytes EncodeFrameOfType(std::uint8_t type);

}  // namespace azro::testing::fingerprint
