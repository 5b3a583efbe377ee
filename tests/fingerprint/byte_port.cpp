/*
 * Fills a link callback table so that link code can talk to an in-memory byte port. Each entry is
 * a captureless lambda that finds its port again through the table's owner pointer. Sent bytes are
 * recorded and buffered until a flush hands the block to Flushed, and reads take bytes from input,
 * calling Refill when it runs empty. ScriptedPort decodes flushed bytes into frames and queues its
 * responder's answers as input. The free functions build frames and answer payloads for scripts.
 */
#include "byte_port.h"

#include "device/PTResult.h"
#include "platform/clock.h"

namespace azro::testing::fingerprint {

BytePort::BytePort() {
  mTable.owner = this;
  // Captureless lambdas convert to plain function pointers, so they cannot capture this; they
  // reach the port through Of instead.
  mTable.portTrace = [](PTLinkCallbacks* t, const char* text) {
    Of(t).traces.emplace_back(text);
    return 0;
  };
  mTable.portOpen = [](PTLinkCallbacks*) { return 0; };
  mTable.portClose = [](PTLinkCallbacks* t) {
    ++Of(t).closes;
    return 0;
  };
  mTable.portSpareA = [](PTLinkCallbacks*) { return 0; };
  mTable.portSpareB = [](PTLinkCallbacks*) { return 0; };
  mTable.portSpareC = [](PTLinkCallbacks*, std::uintptr_t) { return 0; };
  mTable.portPurge = [](PTLinkCallbacks* t) {
    ++Of(t).purges;
    Of(t).input.clear();
    return 0;
  };
  mTable.portGetChar = [](PTLinkCallbacks* t, std::uint8_t* byte) {
    BytePort& port = Of(t);
    if (port.input.empty()) port.Refill();
    // If input is still empty after Refill, the read reports kPTErrTimeout and no byte.
    if (port.input.empty()) return static_cast<std::int32_t>(kPTErrTimeout);
    *byte = port.input.front();
    port.input.pop_front();
    return 0;
  };
  mTable.portPutChar = [](PTLinkCallbacks* t, std::uint8_t byte) {
    Of(t).sent.push_back(byte);
    Of(t).mUnflushed.push_back(byte);
    return 0;
  };
  mTable.portFlush = [](PTLinkCallbacks* t) {
    BytePort& port = Of(t);
    // Moving leaves mUnflushed in an unspecified state, so clear() makes sure the next block
    // starts empty.
    const Bytes block = std::move(port.mUnflushed);
    port.mUnflushed.clear();
    port.Flushed(block);
    return 0;
  };
  // The line queries and settings always fail with kPTErrCommunication.
  mTable.portGetLine = [](PTLinkCallbacks*, std::uint32_t*) { return static_cast<std::int32_t>(kPTErrCommunication); };
  mTable.portSetLine = [](PTLinkCallbacks*, std::uint32_t) { return static_cast<std::int32_t>(kPTErrCommunication); };
}

BytePort& BytePort::Of(PTLinkCallbacks* table) { return *static_cast<BytePort*>(table->owner); }

void ScriptedPort::Flushed(std::span<const std::uint8_t> block) {
  for (std::uint8_t byte : block) {
    // Each completed frame is recorded, and the responder's answer is appended to input for later
    // portGetChar calls.
    if (auto result = mDecoder.Take(byte)) {
      frames.push_back(result->frame);
      if (mResponder) {
        Bytes answer = mResponder(result->frame);
        input.insert(input.end(), answer.begin(), answer.end());
      }
    }
  }
}

// Refill only sleeps and adds no bytes itself.
void ScriptedPort::Refill() { azro::platform::CurrentClock().Sleep(100); }

Bytes DataFrame(std::uint8_t sequence, const Bytes& payload) {
  return azro::emulator::EncodeFrame(0, sequence, payload);
}

// The length counts four bytes plus the fields. It is stored as bits 16–17 in the low bits of byte
// 0, then the low byte, then bits 8–15, and the status follows, low byte first. With 3 field bytes
// and status −1, the payload starts 0x28, 0x07, 0x00, 0xFF, 0xFF.
Bytes AnswerPayload(std::int16_t status, const Bytes& fields, std::uint8_t messageClass) {
  const std::size_t length = 4 + fields.size();
  Bytes payload{static_cast<std::uint8_t>(0x28 | ((length >> 16) & 3)),
                static_cast<std::uint8_t>(length & 0xFF),
                static_cast<std::uint8_t>((length >> 8) & 0xFF),
                static_cast<std::uint8_t>(status & 0xFF),
                static_cast<std::uint8_t>((status >> 8) & 0xFF),
                0,
                static_cast<std::uint8_t>(messageClass << 4)};
  payload.insert(payload.end(), fields.begin(), fields.end());
  return payload;
}

Bytes EncodeFrameOfType(std::uint8_t type) { return azro::emulator::EncodeFrame(type, 0, Bytes{}); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace azro::testing::fingerprint
