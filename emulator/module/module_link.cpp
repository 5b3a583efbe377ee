/*
 * Runs the module's end of the link. Receive decodes the host's bytes, and Handle and HandleData
 * either pass a request's data to the commands or act on resends, busy acks and continues. Poll
 * first lets Pump turn the commands' next message or busy state into frames, then hands out the
 * front queued frame piece by piece. Every data frame passes through SendData and Transmit, where
 * the fault knobs act.
 */
#include "emulator/module/module_link.h"

#include <algorithm>

namespace azro::emulator {
namespace {

// Kinds sit in bits 2-4 of a data payload's first byte; Prefixed always sets that byte's top bits
// to 001.
constexpr std::uint8_t kKindLast = 0x00;
constexpr std::uint8_t kKindMore = 0x04;
constexpr std::uint8_t kKindRequest = 0x08;
constexpr std::uint8_t kKindFirstPart = 0x0C;
constexpr std::uint8_t kKindContinue = 0x10;
// The host reads one block of output into 4096 bytes; a frame that stuffs beyond it goes in parts.
constexpr std::size_t kHostInputArea = 4096;
// Used when answerPartSize is 0; either size is capped so that a first part with its three prefix
// bytes fits one frame.
constexpr std::size_t kDefaultPartSize = 1024;
constexpr std::uint16_t kCrcDamage = 0x0101;

// Example: a request kind with a total of 70000 (0x11170) gives 0x29, then 0x70 and 0x11 (the low
// 16 bits, low byte first), then the data.
std::vector<std::uint8_t> Prefixed(std::uint8_t kind, std::uint32_t value, std::span<const std::uint8_t> data,
                                   bool withValue) {
  std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(0x20 | kind | (withValue ? (value >> 16) & 3 : 0))};
  if (withValue) {
    payload.push_back(static_cast<std::uint8_t>(value & 0xFF));
    payload.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  }
  payload.insert(payload.end(), data.begin(), data.end());
  return payload;
}

}  // namespace

ModuleLink::ModuleLink(ModuleCommands& commands, ModuleFaults& faults) : mCommands(commands), mFaults(faults) {}

// The fault knobs are not held here, so their counts survive a power cycle.
void ModuleLink::Reset() {
  mDecoder = FrameDecoder{};
  mOutput.clear();
  mOutputOffset = 0;
  mLastSent.reset();
  mRequestSequence.reset();
  mRequestPayload.clear();
  mAnswerFrame.reset();
  mParts.clear();
  mHeldMessage.reset();
  mBusyLeft = 0;
  mAwaitingBusyAck = false;
}

// Each completed frame is handled before the next byte is decoded, so what it queues goes ahead of
// anything later bytes cause.
void ModuleLink::Receive(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) {
    if (auto received = mDecoder.Take(byte)) Handle(*received);
  }
}

// A request to send again, or a frame sent again, counts once: the last one asked for replaces a copy that has
// not started to go out, so damage on the line cannot grow the queue.
void ModuleLink::Queue(std::vector<std::uint8_t> frame) {
  // A front block that Poll has begun stays, since its remaining bytes must follow. Two damaged
  // host frames in a row leave one Resend queued.
  const auto notStarted = mOutput.begin() + (mOutputOffset > 0 ? 1 : 0);
  mOutput.erase(std::remove(notStarted, mOutput.end(), frame), mOutput.end());
  mOutput.push_back(std::move(frame));
}

void ModuleLink::Handle(const FrameDecoder::Result& received) {
  // Both cases get a Resend frame; only intact frames use up the corruptRequests count.
  if (!received.intact || mFaults.corruptRequests > 0) {
    if (received.intact) --mFaults.corruptRequests;
    const std::uint8_t zeros[2] = {0, 0};
    Queue(EncodeFrame(static_cast<std::uint8_t>(FrameType::Resend), 0, zeros));
    return;
  }
  switch (static_cast<FrameType>(received.frame.type)) {
    case FrameType::Data: HandleData(received.frame); break;
    case FrameType::Resend:
      // The copy goes through Transmit again, so fault counts still left apply to it too.
      if (mLastSent) Transmit(*mLastSent);
      break;
    case FrameType::BusyAck: mAwaitingBusyAck = false; break;
    default: break;  // the host's answers to queries, which this module never asks
  }
}

void ModuleLink::HandleData(const Frame& frame) {
  const std::vector<std::uint8_t>& payload = frame.payload;
  if (payload.empty() || (payload[0] & 0xE0) != 0x20) return;
  if (mRequestSequence == frame.sequence && payload == mRequestPayload) {
    // The host missed the answer and sent its request again: answer again, do not run it twice.
    if (mAnswerFrame) {
      // Busy frames or copies still queued are dropped, so the answer leaves alone.
      mOutput.clear();
      mOutputOffset = 0;
      Transmit(*mAnswerFrame);
    }
    mAwaitingBusyAck = false;  // still working: the host hears so with the next busy frame
    return;
  }
  // A new exchange: a message held back behind busy frames is dropped as well.
  mRequestSequence = frame.sequence;
  mRequestPayload = payload;
  mAnswerFrame.reset();
  mAnswerSequence = frame.sequence;
  mOutput.clear();
  mOutputOffset = 0;
  mAwaitingBusyAck = false;
  mHeldMessage.reset();

  // Each continue sends the next stored part. A request needs its three prefix bytes and loads the
  // busy storm count.
  const std::uint8_t kind = payload[0] & 0x1C;
  if (kind == kKindContinue) {
    SendPart();
  } else if (kind == kKindRequest && payload.size() >= 3) {
    mParts.clear();
    mBusyLeft = mFaults.busyBeforeAnswer;
    mCommands.Receive(std::span(payload).subspan(3));
  }
}

// morePending is set only when a block completes. Any queued block keeps Pump from adding frames.
ModuleLink::Chunk ModuleLink::Poll(std::size_t max) {
  Pump();
  Chunk chunk;
  if (mOutput.empty()) return chunk;
  const std::vector<std::uint8_t>& block = mOutput.front();
  const std::size_t count = std::min(max, block.size() - mOutputOffset);
  chunk.bytes.assign(block.begin() + static_cast<std::ptrdiff_t>(mOutputOffset),
                     block.begin() + static_cast<std::ptrdiff_t>(mOutputOffset + count));
  mOutputOffset += count;
  if (mOutputOffset == block.size()) {
    mOutput.pop_front();
    mOutputOffset = 0;
    chunk.blockComplete = true;
    chunk.morePending = !mOutput.empty();
  }
  return chunk;
}

void ModuleLink::Pump() {
  if (!mOutput.empty() || mAwaitingBusyAck) return;
  // The message is held across polls while busy frames go first, so the commands give it only
  // once.
  if (!mHeldMessage) mHeldMessage = mCommands.NextMessage();
  if (mHeldMessage) {
    if (mBusyLeft > 0) {
      --mBusyLeft;
      SendBusy();
      return;
    }
    SendMessage(std::move(*mHeldMessage));
    mHeldMessage.reset();
    return;
  }
  if (mCommands.Busy()) SendBusy();
}

void ModuleLink::SendBusy() {
  Queue(EncodeFrame(static_cast<std::uint8_t>(FrameType::Busy), 0, {}));
  mAwaitingBusyAck = true;
}

void ModuleLink::SendMessage(std::vector<std::uint8_t> message) {
  if (mFaults.replaceNextAnswer) {
    message = std::move(*mFaults.replaceNextAnswer);
    mFaults.replaceNextAnswer.reset();
  }
  const std::uint32_t total = static_cast<std::uint32_t>(message.size());
  const std::size_t partSize = mFaults.answerPartSize;
  std::vector<std::uint8_t> single = Prefixed(kKindRequest, total, message, true);
  // Stuffing can make the encoded frame longer than its payload, hence the check on the encoded
  // size.
  const bool fits = single.size() <= kFrameMaxPayload && (partSize == 0 || message.size() <= partSize) &&
                    EncodeFrame(0, 0, single).size() <= kHostInputArea;
  if (fits) {
    SendData(single);
    return;
  }
  // Example: a 2500-byte message with answerPartSize 0 fails the 2047 limit. It goes as a first
  // part of 1024, then 1024 and 452, the last marked kKindLast, one per continue frame.
  const std::size_t size = std::min(partSize != 0 ? partSize : kDefaultPartSize, kFrameMaxPayload - 3);
  std::span<const std::uint8_t> rest(message);
  const std::size_t first = std::min(size, rest.size());
  std::vector<std::uint8_t> firstPayload = Prefixed(kKindFirstPart, total, rest.first(first), true);
  rest = rest.subspan(first);
  mParts.clear();
  while (!rest.empty()) {
    const std::size_t count = std::min(size, rest.size());
    mParts.emplace_back(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(count));
    rest = rest.subspan(count);
  }
  SendData(firstPayload);
}

void ModuleLink::SendPart() {
  if (mParts.empty()) {
    SendData(Prefixed(kKindLast, 0, {}, false));  // nothing more: an empty last part
    return;
  }
  std::vector<std::uint8_t> part = std::move(mParts.front());
  mParts.pop_front();
  SendData(Prefixed(mParts.empty() ? kKindLast : kKindMore, 0, part, false));
}

void ModuleLink::SendData(const std::vector<std::uint8_t>& payload) {
  // Stamped with the request's sequence, and kept both for resend requests and for a repeated
  // request.
  mLastSent = DataFrame{mAnswerSequence, payload};
  mAnswerFrame = mLastSent;
  Transmit(*mLastSent);
}

void ModuleLink::Transmit(const DataFrame& frame) {
  const auto type = static_cast<std::uint8_t>(FrameType::Data);
  // At most one fault applies per frame, in this order. A dropped frame stays in mLastSent, so a
  // resend request delivers it.
  if (mFaults.dropAnswers > 0) {
    --mFaults.dropAnswers;
  } else if (mFaults.wrongSequence > 0) {
    --mFaults.wrongSequence;
    // The sequence has four bits: a right sequence of 15 goes out as 0.
    Queue(EncodeFrame(type, static_cast<std::uint8_t>((frame.sequence + 1) & 0x0F), frame.payload));
  } else if (mFaults.corruptAnswers > 0) {
    --mFaults.corruptAnswers;
    Queue(EncodeFrame(type, frame.sequence, frame.payload, kCrcDamage));
  } else {
    Queue(EncodeFrame(type, frame.sequence, frame.payload));
  }
}

}  // namespace azro::emulator
