// Link frames byte for byte: CRC, stuffing, header packing, on both ends of the link.
#include <gtest/gtest.h>

#include <string>

#include "device/link_crc.h"
#include "device/LinkTransport.h"
#include "device/PTMemory.h"
#include "emulator/module/module_frame_codec.h"
#include "scripted_session.h"

namespace azro::testing::fingerprint {
namespace {

using azro::emulator::EncodeFrame;
using azro::emulator::FrameCrc;
using azro::emulator::FrameDecoder;

// Folds the library's per-byte CRC step over the bytes, starting from 0, so an empty input gives
// 0. The emulator's FrameCrc has to give the same value for each input checked below.
std::uint16_t LibraryCrc(const Bytes& bytes) {
  std::uint16_t crc = 0;
  for (std::uint8_t byte : bytes) crc = azro::device::Crc16Add(crc, byte);
  return crc;
}

// Both ends must agree. The last case is the CRC of the busy acknowledgement's header bytes {0x09,
// 0x00, 0x00}. It shows up in that frame's line as 0x91, 0x9E, low byte first, which shows that
// the start byte 0x02 is left out of the CRC.
TEST(LinkCrc, KnownAnswersOnBothEnds) {
  const std::string digits = "123456789";
  const Bytes check(digits.begin(), digits.end());
  EXPECT_EQ(LibraryCrc(check), 0x31C3);
  EXPECT_EQ(FrameCrc(check), 0x31C3);
  EXPECT_EQ(LibraryCrc({}), 0);
  EXPECT_EQ(FrameCrc({}), 0);
  EXPECT_EQ(LibraryCrc({0x09, 0x00, 0x00}), 0x9E91);
  EXPECT_EQ(FrameCrc(Bytes{0x09, 0x00, 0x00}), 0x9E91);
}

// Frames worked out by hand from the rules (header, payload, CRC low byte first, then stuffing).
struct FrameCase {
  const char* name;
  std::uint8_t type;
  std::uint8_t sequence;
  Bytes payload;
  Bytes line;
};

// These lines show the stuffing rule: 0x02, 0x11 and 0x13 become 0x10 followed by the byte plus
// one, and 0x10 becomes 0x10 0x10, CRC bytes included. In "callback reply", sequence 1 in the high
// nibble and length 8 give the header byte 0x10, which is then doubled.
const FrameCase kFrames[] = {
    {"busy acknowledgement", 9, 0, {}, {0x02, 0x09, 0x00, 0x00, 0x91, 0x9E}},
    {"resend request, type and length stuffed",
     2,
     0,
     {0x00, 0x00},
     {0x02, 0x10, 0x03, 0x00, 0x10, 0x03, 0x00, 0x00, 0xE3, 0x2A}},
    {"continue with sequence 3", 0, 3, {0x30}, {0x02, 0x00, 0x30, 0x01, 0x30, 0xC7, 0xC0}},
    {"query answer", 11, 0, {0x00}, {0x02, 0x0B, 0x00, 0x01, 0x00, 0x2E, 0x2D}},
    {"CRC low byte 0x02 stuffed", 0, 0, {0x56}, {0x02, 0x00, 0x00, 0x01, 0x56, 0x10, 0x03, 0x09}},
    {"callback reply, go on",
     0,
     1,
     {0x28, 0x05, 0x00, 0x00, 0x00, 0x00, 0x30, 0x01},
     {0x02, 0x00, 0x10, 0x10, 0x08, 0x28, 0x05, 0x00, 0x00, 0x00, 0x00, 0x30, 0x01, 0xC8, 0xB4}},
    {"finger list command",
     0,
     0,
     {0x28, 0x04, 0x00, 0x00, 0x00, 0x0D, 0x02},
     {0x02, 0x00, 0x00, 0x07, 0x28, 0x04, 0x00, 0x00, 0x00, 0x0D, 0x10, 0x03, 0xFC, 0x6A}},
};

class LinkSendFrameTest : public ScriptedSessionTest {};

// port.sent is cleared for each case so that only this frame's bytes are compared. LinkSendFrame
// takes its payload from session->workBuffer, so the payload is copied there first.
TEST_F(LinkSendFrameTest, KnownFramesOnBothEnds) {
  for (const FrameCase& c : kFrames) {
    SCOPED_TRACE(c.name);
    port.sent.clear();
    PTMemCopy(session->workBuffer, c.payload.data(), c.payload.size());
    ASSERT_EQ(LinkSendFrame(session, c.type, c.sequence, static_cast<std::uint32_t>(c.payload.size())), 0);
    EXPECT_EQ(port.sent, c.line);
    EXPECT_EQ(EncodeFrame(c.type, c.sequence, c.payload), c.line);
  }
}

// The header here is 0x02, 0x00, 0x00, 0x04 and needs no stuffing, so on both ends the four
// stuffed pairs start at offset 4.
TEST_F(LinkSendFrameTest, EverySpecialByteIsStuffed) {
  const Bytes payload{0x02, 0x10, 0x11, 0x13};
  PTMemCopy(session->workBuffer, payload.data(), payload.size());
  ASSERT_EQ(LinkSendFrame(session, 0, 0, 4), 0);
  const Bytes stuffed{0x10, 0x03, 0x10, 0x10, 0x10, 0x12, 0x10, 0x14};
  ASSERT_GE(port.sent.size(), 4 + stuffed.size());
  EXPECT_EQ(Bytes(port.sent.begin() + 4, port.sent.begin() + 4 + 8), stuffed);
  const Bytes module = EncodeFrame(0, 0, payload);
  EXPECT_EQ(Bytes(module.begin() + 4, module.begin() + 12), stuffed);
}

// Sequence 5 and length 0x123 give 0x51, 0x23: the sequence fills the high nibble of the third
// byte, and the length's bits from 8 up fill its low nibble.
TEST_F(LinkSendFrameTest, HeaderPacksTypeSequenceAndLength) {
  ASSERT_EQ(LinkSendFrame(session, 0, 5, 0x123), 0);
  EXPECT_EQ(Bytes(port.sent.begin(), port.sent.begin() + 4), (Bytes{0x02, 0x00, 0x51, 0x23}));
  const Bytes module = EncodeFrame(0, 5, Bytes(0x123, 0));
  EXPECT_EQ(Bytes(module.begin(), module.begin() + 4), (Bytes{0x02, 0x00, 0x51, 0x23}));
}

// A 2048-byte payload is refused before any byte is written, so the port stays empty.
TEST_F(LinkSendFrameTest, LargestPayloadIs2047) {
  EXPECT_EQ(LinkSendFrame(session, 0, 0, 2047), 0);
  port.sent.clear();
  EXPECT_EQ(LinkSendFrame(session, 0, 0, 2048), kPTErrCommunication);
  EXPECT_TRUE(port.sent.empty());
}

class LinkReceiveFrameTest : public ScriptedSessionTest {
 protected:
  PTResult Receive() { return LinkReceiveFrame(session, &type, &sequence, &length); }
  // These starting values are ones the checked frames never produce, so a field that the receiver
  // leaves unwritten fails the test.
  std::uint8_t type = 0xFF;
  std::uint8_t sequence = 0xFF;
  std::uint32_t length = 0xFFFF;
};

// The stray bytes ahead of each frame, including the escape byte 0x10, must be skipped until the
// start byte 0x02.
TEST_F(LinkReceiveFrameTest, ReadsEveryKnownFrameAfterStrayBytes) {
  for (const FrameCase& c : kFrames) {
    SCOPED_TRACE(c.name);
    port.input.assign({0x55, 0x10, 0x00});
    port.input.insert(port.input.end(), c.line.begin(), c.line.end());
    ASSERT_EQ(Receive(), 0);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(sequence, c.sequence);
    ASSERT_EQ(length, c.payload.size());
    EXPECT_EQ(Bytes(session->workBuffer, session->workBuffer + length), c.payload);
  }
}

// The CRC is computed over exactly the bytes sent, so the frame is intact. The receiver keeps only
// the type's low nibble and drops bit 3 of the sequence byte, which reads back as type 0, sequence
// 5 and length 1.
TEST_F(LinkReceiveFrameTest, HeaderBitsThatMustBeZeroAreIgnored) {
  // Type byte 0xF0 | 0, sequence byte with bit 3 set.
  Bytes plain{0xF0, 0x58, 0x01, 0x30};
  const std::uint16_t crc = FrameCrc(plain);
  port.input.assign(
      {0x02, 0xF0, 0x58, 0x01, 0x30, static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8)});
  ASSERT_EQ(Receive(), 0);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(sequence, 5);
  EXPECT_EQ(length, 1u);
}

// Each input is corrupt or ends early. For cuts in the header and in the payload, the receiver
// also leaves the trace lines checked here.
TEST_F(LinkReceiveFrameTest, DamagedFramesGiveCommunicationError) {
  Bytes badCrc = kFrames[2].line;
  badCrc.back() ^= 0x01;
  port.input.assign(badCrc.begin(), badCrc.end());
  EXPECT_EQ(Receive(), kPTErrCommunication);

  port.input.assign({0x02, 0x00});  // cut in the header
  EXPECT_EQ(Receive(), kPTErrCommunication);
  EXPECT_EQ(port.traces.back(), "erreur 1.\n");

  port.input.assign({0x02, 0x00, 0x00, 0x03, 0x28});  // cut in the payload
  EXPECT_EQ(Receive(), kPTErrCommunication);
  EXPECT_EQ(port.traces.back(), "erreur 3.\n");

  port.input.assign({0x02, 0x00, 0x00, 0x00, 0xAA});  // cut in the CRC
  EXPECT_EQ(Receive(), kPTErrCommunication);
}

// The fake clock moves only through Sleep or Advance, so the measured wait comes from the
// library's own pauses. The upper bound allows for one more empty read after 1500 ms.
TEST_F(LinkReceiveFrameTest, SilenceTimesOutAfter1500Milliseconds) {
  const std::uint32_t before = clock.Milliseconds();
  EXPECT_EQ(Receive(), kPTErrTimeout);
  const std::uint32_t waited = clock.Milliseconds() - before;
  EXPECT_GT(waited, 1500u);
  EXPECT_LE(waited, 1600u);  // one more empty read at most
}

// A peer that answers every read with noise that holds no start byte, 100 ms per chunk.
class BabblingPort final : public BytePort {
 protected:
  void Flushed(std::span<const std::uint8_t>) override {}
  // Each refill costs 100 ms of clock time and adds 384 bytes of 0x55, so the input never runs
  // dry. The receiver therefore has to give up on its deadline while it is discarding bytes, not
  // only when a read comes back empty.
  void Refill() override {
    azro::platform::CurrentClock().Sleep(100);
    input.insert(input.end(), 384, 0x55);
  }
};

// The session is opened straight on the babbling port, outside the scripted fixture. The 1700 ms
// bound allows for the last 100 ms refill.
TEST(LinkReceiveFrame, EndlessStrayBytesTimeOutToo) {
  FakeClock clock;
  BabblingPort port;
  PTSession* session = nullptr;
  ASSERT_EQ(PTOpen(nullptr, port.Table(), &session), 0);
  std::uint8_t type = 0;
  std::uint8_t sequence = 0;
  std::uint32_t length = 0;
  const std::uint32_t before = clock.Milliseconds();
  EXPECT_EQ(LinkReceiveFrame(session, &type, &sequence, &length), kPTErrTimeout);
  EXPECT_LE(clock.Milliseconds() - before, 1700u);
  PTClose(session);
}

// The ASSERT_FALSE before each byte checks that Take returns a result only once the frame's last
// byte has been fed.
TEST(FrameDecoder, ReadsKnownFramesAndFlagsDamage) {
  for (const FrameCase& c : kFrames) {
    SCOPED_TRACE(c.name);
    FrameDecoder decoder;
    std::optional<FrameDecoder::Result> result;
    for (std::uint8_t byte : c.line) {
      ASSERT_FALSE(result.has_value());
      result = decoder.Take(byte);
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->intact);
    EXPECT_EQ(result->frame.type, c.type);
    EXPECT_EQ(result->frame.sequence, c.sequence);
    EXPECT_EQ(result->frame.payload, c.payload);
  }
  // Flipping 0x40 in byte 4 turns the payload byte 0x30 into 0x70, which is not a special byte, so
  // the frame still ends where expected. The decoder reports it with intact false rather than
  // dropping it.
  FrameDecoder decoder;
  Bytes damaged = kFrames[2].line;
  damaged[4] ^= 0x40;
  std::optional<FrameDecoder::Result> result;
  for (std::uint8_t byte : damaged) result = decoder.Take(byte);
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->intact);
}

}  // namespace
}  // namespace azro::testing::fingerprint
