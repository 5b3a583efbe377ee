// Byte layouts of the user-client records and of the frame header, worked out by hand.
#include "wire/user_client_wire.h"

#include <gtest/gtest.h>

namespace azro::wire {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A vendor read of one block at LBA 2 into a 512-byte buffer.
KernelRequest VendorReadRequest() {
  KernelRequest request;
  // The ten bytes fill the front of the 16-byte CDB array, and cdbLength tells the encoder how
  // many of them count.
  const std::uint8_t cdb[] = {0xD8, 0, 0, 0, 0, 0x02, 0, 0, 0x01, 0};
  std::copy(std::begin(cdb), std::end(cdb), request.cdb.begin());
  request.cdbLength = 10;
  request.direction = Direction::FromDevice;
  request.kernelOption = 2;
  request.bufferLength = 512;
  return request;
}

// The 28-byte request record holds the CDB padded to 16 bytes, then CDB length, direction and
// option at one byte each, a zero byte, a 4-byte address, and the buffer length little-endian (512
// = 0x00000200 gives 00 02 00 00).
const Bytes kVendorReadBytes = {
    0xD8, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // CDB
    0x0A,                                                                                            // CDB length
    0x01,                                                                                            // direction
    0x02,                                                                                            // option
    0x00,                                                                                            // 0
    0x00, 0x00, 0x00, 0x00,                                                                          // address
    0x00, 0x02, 0x00, 0x00,                                                                          // 512 LE
};

TEST(KernelRequestTest, KnownAnswer) {
  auto encoded = EncodeRequest(VendorReadRequest());
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), kVendorReadBytes);

  // Decoding the hand-made bytes gives back the same fields, so the encoder and decoder agree in
  // both directions.
  auto decoded = DecodeRequest(kVendorReadBytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->cdb, VendorReadRequest().cdb);
  EXPECT_EQ(decoded->cdbLength, 10);
  EXPECT_EQ(decoded->direction, Direction::FromDevice);
  EXPECT_EQ(decoded->kernelOption, 2);
  EXPECT_EQ(decoded->bufferLength, 512u);
}

TEST(KernelRequestTest, CdbBytesBeyondItsLengthAreNotSent) {
  KernelRequest request = VendorReadRequest();
  // With cdbLength 6, byte 5 (the sixth) is still sent, but byte 8, which held 0x01, is written as
  // zero.
  request.cdbLength = 6;
  auto encoded = EncodeRequest(request);
  EXPECT_EQ(encoded[5], 0x02);
  EXPECT_EQ(encoded[8], 0x00);
}

TEST(KernelRequestTest, DecodeIgnoresTheAddressAndRefusesBadFields) {
  Bytes withAddress = kVendorReadBytes;
  // Bytes 20 to 23 are the address, and nonzero values there still decode, so the decoder does not
  // look at them.
  withAddress[20] = 0x78;
  withAddress[23] = 0x12;
  EXPECT_TRUE(DecodeRequest(withAddress));

  // Each case breaks one rule: the record must be exactly 28 bytes, direction 3 at byte 17 is
  // refused, and a CDB length above 16 at byte 16 is refused.
  const std::vector<std::pair<const char*, Bytes>> refused = {
      {"27 bytes", Bytes(kVendorReadBytes.begin(), kVendorReadBytes.end() - 1)},
      {"29 bytes",
       [] {
         Bytes b = kVendorReadBytes;
         b.push_back(0);
         return b;
       }()},
      {"direction 3",
       [] {
         Bytes b = kVendorReadBytes;
         b[17] = 3;
         return b;
       }()},
      {"CDB length 17",
       [] {
         Bytes b = kVendorReadBytes;
         b[16] = 17;
         return b;
       }()},
  };
  for (const auto& [name, bytes] : refused) EXPECT_FALSE(DecodeRequest(bytes)) << name;
}

TEST(KernelReplyTest, KnownAnswer) {
  KernelReply reply;
  reply.status = 0x02;
  reply.sense = {0x70, 0, 0x05, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x24, 0x00, 0, 0, 0, 0};
  // The reply record is 36 bytes: status, three unused bytes, 18 bytes of sense and 14 unused
  // bytes. That is why 35 zero bytes are refused for their length alone.
  const Bytes expected = {0x02, 0, 0,    0,                                                     // status, 3 unused
                          0x70, 0, 0x05, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x24, 0x00, 0, 0, 0, 0,  // sense
                          0,    0, 0,    0, 0, 0, 0, 0,    0, 0, 0, 0, 0,    0};                // 14 unused
  auto encoded = EncodeReply(reply);
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), expected);
  auto decoded = DecodeReply(expected);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->status, 0x02);
  EXPECT_EQ(decoded->sense, reply.sense);
  EXPECT_FALSE(DecodeReply(Bytes(35, 0)));
}

TEST(FrameHeaderTest, KnownAnswer) {
  // Both header words are little-endian: head 0x04030201 becomes 01 02 03 04 and length 0x123
  // becomes 23 01 00 00.
  const auto encoded = EncodeFrameHeader({0x04030201, 0x00000123});
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), (Bytes{0x01, 0x02, 0x03, 0x04, 0x23, 0x01, 0, 0}));
  const FrameHeader decoded = DecodeFrameHeader(std::span<const std::uint8_t, kFrameHeaderSize>(encoded));
  EXPECT_EQ(decoded.head, 0x04030201u);
  EXPECT_EQ(decoded.length, 0x123u);
}

// Only 0, 1 and 2 name a call, and 0x100 is refused although its low byte is 0, so the whole head
// word must match, not just its first byte.
TEST(FrameHeaderTest, OnlyTheThreeSelectorsNameACall) {
  EXPECT_EQ(CallSelector(0), Selector::Handshake);
  EXPECT_EQ(CallSelector(1), Selector::Close);
  EXPECT_EQ(CallSelector(2), Selector::Command);
  EXPECT_FALSE(CallSelector(3));
  EXPECT_FALSE(CallSelector(0x100));
}

TEST(FrameBoundsTest, AnswerBoundFollowsTheCall) {
  KernelRequest read = VendorReadRequest();
  KernelRequest write = read;
  write.direction = Direction::ToDevice;
  KernelRequest huge = read;
  // 1 << 30 is above the largest transfer, and the expected bound shows the data part clipped to
  // kMaxTransferBytes.
  huge.bufferLength = 1u << 30;
  const auto command = [](const KernelRequest& request) {
    const auto bytes = EncodeRequest(request);
    return CallFrame{Selector::Command, Bytes(bytes.begin(), bytes.end())};
  };
  const struct {
    const char* name;
    CallFrame call;
    std::size_t bound;
  } cases[] = {
      {"handshake", {Selector::Handshake, Bytes(35, 0)}, 0},
      {"close", {Selector::Close, {}}, 0},
      {"read of one block", command(read), kKernelReplySize + 512},
      {"write", command(write), kKernelReplySize},
      {"read above the largest transfer", command(huge), kKernelReplySize + kMaxTransferBytes},
      {"command without its request", {Selector::Command, Bytes(27, 0)}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MaxAnswerPayload(c.call), c.bound) << c.name;
}

}  // namespace
}  // namespace azro::wire
