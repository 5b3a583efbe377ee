// The module's end of the link protocol: frames from the host's byte stream, answers carrying the
// request's sequence number, multi-part answers on continue frames, busy frames while working,
// resends on request, and a request repeated after a host time-out answered again, not run twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "emulator/module/module_commands.h"
#include "emulator/module/module_frame_codec.h"
#include "emulator/module/module_knobs.h"

namespace azro::emulator {

class ModuleLink {
 public:
  struct Chunk {
    std::vector<std::uint8_t> bytes;
    bool blockComplete = false;  // these bytes end one block (frame) of output
    bool morePending = false;    // another block waits after it
  };

  ModuleLink(ModuleCommands& commands, ModuleFaults& faults);

  // Bytes the host sent.
  void Receive(std::span<const std::uint8_t> bytes);
  // Up to max bytes of the module's output for a poll; the module goes on with its work first.
  Chunk Poll(std::size_t max);
  // Power cycle: the line state is lost.
  void Reset();

 private:
  void Handle(const FrameDecoder::Result& received);
  void HandleData(const Frame& frame);
  void Pump();
  void SendMessage(std::vector<std::uint8_t> message);
  void SendPart();
  struct DataFrame {
    std::uint8_t sequence = 0;
    std::vector<std::uint8_t> payload;
  };
  void SendData(const std::vector<std::uint8_t>& payload);
  // Puts a data frame on the line, where the fault knobs may lose or spoil it.
  void Transmit(const DataFrame& frame);
  void SendBusy();
  void Queue(std::vector<std::uint8_t> frame);

  ModuleCommands& mCommands;
  ModuleFaults& mFaults;
  FrameDecoder mDecoder;
  std::deque<std::vector<std::uint8_t>> mOutput;
  std::size_t mOutputOffset = 0;
  std::optional<DataFrame> mLastSent;  // the last data frame, for the host's resend requests
  // The request being answered, and the frame that answered it, for a repeated request.
  std::optional<std::uint8_t> mRequestSequence;
  std::vector<std::uint8_t> mRequestPayload;
  std::optional<DataFrame> mAnswerFrame;
  std::uint8_t mAnswerSequence = 0;
  std::deque<std::vector<std::uint8_t>> mParts;  // parts of a multi-part answer still to send
  std::optional<std::vector<std::uint8_t>> mHeldMessage;
  std::uint32_t mBusyLeft = 0;
  bool mAwaitingBusyAck = false;
};

}  // namespace azro::emulator
