// Byte layouts of the user-client records and of the socket frames, worked out by hand.
#include "wire/user_client_wire.h"

#include "wire/frame_io.h"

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
    for (int& fd : mFds) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }
  // A fresh pair of sockets, for the next case of a table.
  void Reopen() {
    TearDown();
    SetUp();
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
    WriteCall(mFds[0], {Selector::Command, big});
    WriteAnswer(mFds[0], {kReturnNotOpen, {9, 8}});
  });
  CallFrame call;
  ASSERT_EQ(ReadCallStatus(mFds[1], call), CallReadStatus::Read);
  EXPECT_EQ(call.selector, Selector::Command);
  EXPECT_EQ(call.payload, big);
  AnswerFrame answer;
  ASSERT_TRUE(ReadAnswer(mFds[1], answer, 2));
  EXPECT_EQ(answer.code, kReturnNotOpen);
  EXPECT_EQ(answer.payload, (Bytes{9, 8}));
  writer.join();
}

Bytes Header(std::uint32_t head, std::uint32_t length) {
  return {static_cast<std::uint8_t>(head),   0, 0, 0, static_cast<std::uint8_t>(length),
          static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length >> 16),
          static_cast<std::uint8_t>(length >> 24)};
}

TEST_F(FrameTest, ACallIsBoundedByWhatItCanCarry) {
  const std::uint32_t largestCommand = kKernelRequestSize + kMaxTransferBytes;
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
    Reopen();
    std::thread writer([&] {
      SendRaw(Header(c.head, c.length));
      if (c.status == CallReadStatus::Read) SendRaw(Bytes(c.length, 0x5A));
    });
    CallFrame call;
    EXPECT_EQ(ReadCallStatus(mFds[1], call), c.status);
    if (c.status == CallReadStatus::Read) {
      EXPECT_EQ(call.payload.size(), c.length);
    }
    writer.join();
  }
}

TEST_F(FrameTest, AnAnnouncedLengthTakesMemoryOnlyAsTheBytesArrive) {
  SendRaw(Header(2, kKernelRequestSize + kMaxTransferBytes));
  SendRaw(Bytes(100, 1));
  CloseWriter();
  CallFrame call;
  EXPECT_EQ(ReadCallStatus(mFds[1], call), CallReadStatus::PeerGone);
  EXPECT_LT(call.payload.capacity(), kMaxTransferBytes / 4);
}

TEST_F(FrameTest, AnAnswerLargerThanTheCallCanGetIsRefused) {
  SendRaw(Header(0, 549));
  SendRaw(Bytes(549, 0));
  AnswerFrame answer;
  EXPECT_FALSE(ReadAnswer(mFds[1], answer, 548));
}

TEST(FrameBoundsTest, AnswerBoundFollowsTheCall) {
  KernelRequest read = VendorReadRequest();
  KernelRequest write = read;
  write.direction = Direction::ToDevice;
  KernelRequest huge = read;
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

// A clock that moves on by a step each time it is asked, so that a deadline passes without waiting for it.
struct SteppingTime {
  std::int64_t left;
  std::int64_t step;
  int asked = 0;
  TimeLeft Budget() {
    return [this] {
      ++asked;
      return left -= step;
    };
  }
};

TEST_F(FrameTest, OneDeadlineCoversTheWholeFrame) {
  const struct {
    const char* name;
    Bytes sent;  // all the peer ever sends
  } cases[] = {
      {"silent peer", {}},
      {"header cut short", {0x02, 0, 0}},
      {"payload cut short", {0x02, 0, 0, 0, 0x10, 0, 0, 0, 0x01}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reopen();
    if (!c.sent.empty()) SendRaw(c.sent);
    SteppingTime time{30000, 10000};
    CallFrame call;
    EXPECT_EQ(ReadCallStatus(mFds[1], call, time.Budget()), CallReadStatus::TimedOut);
    EXPECT_LE(time.asked, 4);
    AnswerFrame answer;
    SteppingTime again{30000, 10000};
    EXPECT_FALSE(ReadAnswer(mFds[1], answer, 64, again.Budget()));
  }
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
  EXPECT_FALSE(ReadAnswer(mFds[1], answer, 0));
}

}  // namespace
}  // namespace azro::wire
