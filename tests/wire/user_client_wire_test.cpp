// Byte layouts of the user-client records and of the socket frames, worked out by hand.
#include "user_client_wire.h"

#include <gtest/gtest.h>

#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace azro::wire {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A vendor read of one block at LBA 2 into a 512-byte buffer.
KernelRequest VendorReadRequest() {
  KernelRequest request;
  const std::uint8_t cdb[] = {0xD8, 0, 0, 0, 0, 0x02, 0, 0, 0x01, 0};
  std::copy(std::begin(cdb), std::end(cdb), request.cdb.begin());
  request.cdbLength = 10;
  request.direction = Direction::FromDevice;
  request.kernelOption = 2;
  request.bufferLength = 512;
  return request;
}

const Bytes kVendorReadBytes = {
    0xD8, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // CDB
    0x0A,                                                                                              // CDB length
    0x01,                                                                                              // direction
    0x02,                                                                                              // option
    0x00,                                                                                              // 0
    0x00, 0x00, 0x00, 0x00,                                                                            // address
    0x00, 0x02, 0x00, 0x00,                                                                            // 512 LE
};

TEST(KernelRequestTest, KnownAnswer) {
  auto encoded = EncodeRequest(VendorReadRequest());
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), kVendorReadBytes);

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
  request.cdbLength = 6;
  auto encoded = EncodeRequest(request);
  EXPECT_EQ(encoded[5], 0x02);
  EXPECT_EQ(encoded[8], 0x00);
}

TEST(KernelRequestTest, DecodeIgnoresTheAddressAndRefusesBadFields) {
  Bytes withAddress = kVendorReadBytes;
  withAddress[20] = 0x78;
  withAddress[23] = 0x12;
  EXPECT_TRUE(DecodeRequest(withAddress));

  const std::vector<std::pair<const char*, Bytes>> refused = {
      {"27 bytes", Bytes(kVendorReadBytes.begin(), kVendorReadBytes.end() - 1)},
      {"29 bytes", [] { Bytes b = kVendorReadBytes; b.push_back(0); return b; }()},
      {"direction 3", [] { Bytes b = kVendorReadBytes; b[17] = 3; return b; }()},
      {"CDB length 17", [] { Bytes b = kVendorReadBytes; b[16] = 17; return b; }()},
  };
  for (const auto& [name, bytes] : refused) EXPECT_FALSE(DecodeRequest(bytes)) << name;
}

TEST(KernelReplyTest, KnownAnswer) {
  KernelReply reply;
  reply.status = 0x02;
  reply.sense = {0x70, 0, 0x05, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x24, 0x00, 0, 0, 0, 0};
  const Bytes expected = {0x02, 0, 0, 0,                                                      // status, 3 unused
                          0x70, 0, 0x05, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x24, 0x00, 0, 0, 0, 0,  // sense
                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};                          // 14 unused
  auto encoded = EncodeReply(reply);
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), expected);
  auto decoded = DecodeReply(expected);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->status, 0x02);
  EXPECT_EQ(decoded->sense, reply.sense);
  EXPECT_FALSE(DecodeReply(Bytes(35, 0)));
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, mFds), 0); }
  void TearDown() override {
    for (int fd : mFds) if (fd >= 0) ::close(fd);
  }
  void SendRaw(const Bytes& bytes) { ASSERT_EQ(::write(mFds[0], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  Bytes ReceiveRaw(std::size_t size) {
    Bytes bytes(size);
    EXPECT_EQ(::recv(mFds[1], bytes.data(), size, MSG_WAITALL), ssize_t(size));
    return bytes;
  }
  void CloseWriter() {
    ::close(mFds[0]);
    mFds[0] = -1;
  }

  int mFds[2] = {-1, -1};
};

TEST_F(FrameTest, CallAndAnswerLayout) {
  ASSERT_TRUE(WriteCall(mFds[0], {Selector::Command, {0x01, 0x02, 0x03}}));
  EXPECT_EQ(ReceiveRaw(11), (Bytes{0x02, 0, 0, 0, 0x03, 0, 0, 0, 0x01, 0x02, 0x03}));
  ASSERT_TRUE(WriteAnswer(mFds[0], {kReturnRefused, {}}));
  EXPECT_EQ(ReceiveRaw(8), (Bytes{0x04, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(FrameTest, ReadBackWhatWasWritten) {
  Bytes big(70000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i);
  std::thread writer([&] {
    WriteCall(mFds[0], {Selector::Handshake, big});
    WriteAnswer(mFds[0], {kReturnNotOpen, {9, 8}});
  });
  CallFrame call;
  ASSERT_TRUE(ReadCall(mFds[1], call));
  EXPECT_EQ(call.selector, Selector::Handshake);
  EXPECT_EQ(call.payload, big);
  AnswerFrame answer;
  ASSERT_TRUE(ReadAnswer(mFds[1], answer));
  EXPECT_EQ(answer.code, kReturnNotOpen);
  EXPECT_EQ(answer.payload, (Bytes{9, 8}));
  writer.join();
}

TEST_F(FrameTest, UnknownSelectorIsMalformed) {
  SendRaw({0x03, 0, 0, 0, 0x01, 0, 0, 0, 0xAA});
  CallFrame call;
  EXPECT_EQ(ReadCallStatus(mFds[1], call), CallReadStatus::Malformed);
}

TEST_F(FrameTest, OversizedPayloadIsMalformed) {
  const std::uint32_t length = kMaxFramePayload + 1;
  SendRaw({0x02, 0, 0, 0, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
           static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)});
  CallFrame call;
  EXPECT_EQ(ReadCallStatus(mFds[1], call), CallReadStatus::Malformed);
}

TEST_F(FrameTest, CutFrameMeansThePeerIsGone) {
  SendRaw({0x02, 0, 0, 0, 0x10, 0, 0, 0, 0x01});
  CloseWriter();
  CallFrame call;
  EXPECT_EQ(ReadCallStatus(mFds[1], call), CallReadStatus::PeerGone);
}

TEST_F(FrameTest, ClosedPeerBetweenFrames) {
  CloseWriter();
  CallFrame call;
  EXPECT_EQ(ReadCallStatus(mFds[1], call), CallReadStatus::PeerGone);
  AnswerFrame answer;
  EXPECT_FALSE(ReadAnswer(mFds[1], answer));
}

}  // namespace
}  // namespace azro::wire
