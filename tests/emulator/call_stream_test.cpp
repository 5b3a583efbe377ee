// The drive's end of the user-client socket: calls read within their bounds, answers sent whole.
#include "emulator/daemon/call_stream.h"

#include <gtest/gtest.h>

#include <thread>

#include "socket_pair.h"

namespace azro::emulator {
namespace {

using azro::testing::Bytes;
using azro::testing::FrameHeaderBytes;
using azro::testing::SteppingTime;
using wire::CallFrame;
using wire::Selector;

class CallStreamTest : public azro::testing::SocketPairTest {};

TEST_F(CallStreamTest, AnswerLayout) {
  ASSERT_TRUE(SendAnswer(mFds[1], {wire::kReturnRefused, {}}));
  // The header is two 32-bit little-endian words: the answer code (0x04 here), then the payload
  // length (0). The second frame carries code 3, length 2, then the payload bytes 9 and 8.
  EXPECT_EQ(ReceiveRaw(8), (Bytes{0x04, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(SendAnswer(mFds[1], {wire::kReturnNotOpen, {9, 8}}));
  EXPECT_EQ(ReceiveRaw(10), (Bytes{0x03, 0, 0, 0, 0x02, 0, 0, 0, 9, 8}));
}

TEST_F(CallStreamTest, ALargeCallIsReadWhole) {
  // 70000 bytes need a third length byte in the header. They are written from another thread,
  // since the socket pair may not hold them all before ReadCall drains it.
  Bytes big(70000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i);
  std::thread writer([&] {
    SendRaw(FrameHeaderBytes(2, 70000));
    SendRaw(big);
  });
  CallFrame call;
  ASSERT_EQ(ReadCall(mFds[1], call), CallReadStatus::Read);
  EXPECT_EQ(call.selector, Selector::Command);
  EXPECT_EQ(call.payload, big);
  writer.join();
}

TEST_F(CallStreamTest, ACallIsBoundedByWhatItCanCarry) {
  // The largest command payload is a kernel request plus the largest transfer.
  const std::uint32_t largestCommand = wire::kKernelRequestSize + wire::kMaxTransferBytes;
  const struct {
    const char* name;
    std::uint32_t head;
    std::uint32_t length;
    CallReadStatus status;  // once the announced bytes, if any may come, have come
  } cases[] = {
      {"unknown selector", 3, 1, CallReadStatus::Malformed},
      {"handshake record", 0, 35, CallReadStatus::Read},
      {"handshake longer than its record", 0, 36, CallReadStatus::Malformed},
      {"empty close", 1, 0, CallReadStatus::Read},
      {"close with a payload", 1, 1, CallReadStatus::Malformed},
      {"command with the largest transfer", 2, largestCommand, CallReadStatus::Read},
      {"command beyond the largest transfer", 2, largestCommand + 1, CallReadStatus::Malformed},
      {"64 MiB announced", 2, 64u << 20, CallReadStatus::Malformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new socket pair per case keeps a refused frame's bytes from reaching the next case.
    Reopen();
    std::thread writer([&] {
      SendRaw(FrameHeaderBytes(c.head, c.length));
      // For a malformed header no payload follows, so ReadCall must refuse from the header alone
      // rather than wait for the announced bytes.
      if (c.status == CallReadStatus::Read) SendRaw(Bytes(c.length, 0x5A));
    });
    CallFrame call;
    EXPECT_EQ(ReadCall(mFds[1], call), c.status);
    if (c.status == CallReadStatus::Read) {
      EXPECT_EQ(call.payload.size(), c.length);
    }
    writer.join();
  }
}

TEST_F(CallStreamTest, CallsSentBackToBackAreReadOneByOne) {
  Bytes both = FrameHeaderBytes(0, 35);
  // The handshake carries a 35-byte record, here filled with 0x11, followed directly by an empty
  // close frame.
  both.resize(both.size() + 35, 0x11);
  const Bytes close = FrameHeaderBytes(1, 0);
  both.insert(both.end(), close.begin(), close.end());
  SendRaw(both);
  CallFrame call;
  ASSERT_EQ(ReadCall(mFds[1], call), CallReadStatus::Read);
  EXPECT_EQ(call.selector, Selector::Handshake);
  EXPECT_EQ(call.payload, Bytes(35, 0x11));
  ASSERT_EQ(ReadCall(mFds[1], call), CallReadStatus::Read);
  EXPECT_EQ(call.selector, Selector::Close);
  EXPECT_TRUE(call.payload.empty());
}

TEST_F(CallStreamTest, AnAnnouncedLengthTakesMemoryOnlyAsTheBytesArrive) {
  SendRaw(FrameHeaderBytes(2, wire::kKernelRequestSize + wire::kMaxTransferBytes));
  SendRaw(Bytes(100, 1));
  CloseTestEnd();
  CallFrame call;
  EXPECT_EQ(ReadCall(mFds[1], call), CallReadStatus::PeerGone);
  // ReadCall grows the buffer as the bytes arrive: after 100 bytes and a hang-up, it has not
  // reserved the announced size.
  EXPECT_LT(call.payload.capacity(), wire::kMaxTransferBytes / 4);
}

TEST_F(CallStreamTest, OneDeadlineCoversTheWholeCall) {
  for (const auto& c : azro::testing::kCutFrames) {
    SCOPED_TRACE(c.name);
    Reopen();
    if (!c.sent.empty()) SendRaw(c.sent);
    SteppingTime time{30000, 10000};
    CallFrame call;
    EXPECT_EQ(ReadCall(mFds[1], call, time.Budget()), CallReadStatus::TimedOut);
    // However much of the frame was sent before it stopped, the time budget is asked at most four
    // times: one deadline for the whole call, not one per read.
    EXPECT_LE(time.asked, 4);
  }
}

TEST_F(CallStreamTest, CutFrameMeansThePeerIsGone) {
  // The header announces 0x10 payload bytes, but only one arrives before the hang-up, so this
  // reads as PeerGone rather than Malformed.
  SendRaw({0x02, 0, 0, 0, 0x10, 0, 0, 0, 0x01});
  CloseTestEnd();
  CallFrame call;
  EXPECT_EQ(ReadCall(mFds[1], call), CallReadStatus::PeerGone);
}

TEST_F(CallStreamTest, ClosedPeerBetweenFrames) {
  CloseTestEnd();
  CallFrame call;
  EXPECT_EQ(ReadCall(mFds[1], call), CallReadStatus::PeerGone);
  // With the peer closed, sending an answer reports failure.
  EXPECT_FALSE(SendAnswer(mFds[1], {wire::kReturnSuccess, {}}));
}

}  // namespace
}  // namespace azro::emulator
