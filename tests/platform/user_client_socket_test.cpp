// The host's end of the software drive's socket: calls go out whole, answers are read whole and bounded.
#include "platform/user_client_socket.h"

#include <gtest/gtest.h>

#include <thread>

#include "socket_pair.h"

namespace azro::platform::user_client_socket {
namespace {

using azro::testing::Bytes;
using azro::testing::FrameHeaderBytes;
using azro::testing::SteppingTime;
using wire::AnswerFrame;
using wire::CallFrame;
using wire::Selector;

class UserClientSocketTest : public azro::testing::SocketPairTest {};

TEST_F(UserClientSocketTest, CallLayout) {
  ASSERT_TRUE(SendCall(mFds[1], {Selector::Command, {0x01, 0x02, 0x03}}));
  EXPECT_EQ(ReceiveRaw(11), (Bytes{0x02, 0, 0, 0, 0x03, 0, 0, 0, 0x01, 0x02, 0x03}));
  ASSERT_TRUE(SendCall(mFds[1], {Selector::Close, {}}));
  EXPECT_EQ(ReceiveRaw(8), (Bytes{0x01, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(UserClientSocketTest, ALargeCallArrivesWhole) {
  Bytes big(70000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i);
  std::thread sender([&] { EXPECT_TRUE(SendCall(mFds[1], {Selector::Command, big})); });
  Bytes expected = FrameHeaderBytes(2, 70000);
  expected.insert(expected.end(), big.begin(), big.end());
  EXPECT_EQ(ReceiveRaw(expected.size()), expected);
  sender.join();
}

TEST_F(UserClientSocketTest, AnAnswerIsReadBackWithItsCode) {
  Bytes sent = FrameHeaderBytes(3, 2);
  sent.insert(sent.end(), {9, 8});
  SendRaw(sent);
  AnswerFrame answer;
  ASSERT_TRUE(ReceiveAnswer(mFds[1], answer, 2));
  EXPECT_EQ(answer.code, wire::kReturnNotOpen);
  EXPECT_EQ(answer.payload, (Bytes{9, 8}));
}

TEST_F(UserClientSocketTest, AnAnswerLargerThanTheCallCanGetIsRefused) {
  SendRaw(FrameHeaderBytes(0, 549));
  SendRaw(Bytes(549, 0));
  AnswerFrame answer;
  EXPECT_FALSE(ReceiveAnswer(mFds[1], answer, 548));
}

TEST_F(UserClientSocketTest, BytesBeyondTheAnswerMeanThePeerIsOutOfStep) {
  Bytes sent = FrameHeaderBytes(0, 1);
  sent.insert(sent.end(), {7, 0xEE});
  SendRaw(sent);
  AnswerFrame answer;
  EXPECT_FALSE(ReceiveAnswer(mFds[1], answer, 548));
}

TEST_F(UserClientSocketTest, AnAnnouncedLengthTakesMemoryOnlyAsTheBytesArrive) {
  SendRaw(FrameHeaderBytes(0, wire::kMaxFramePayload));
  SendRaw(Bytes(100, 1));
  CloseTestEnd();
  AnswerFrame answer;
  EXPECT_FALSE(ReceiveAnswer(mFds[1], answer, wire::kMaxFramePayload));
  EXPECT_LT(answer.payload.capacity(), wire::kMaxTransferBytes / 4);
}

TEST_F(UserClientSocketTest, OneDeadlineCoversTheWholeAnswer) {
  for (const auto& c : azro::testing::kCutFrames) {
    SCOPED_TRACE(c.name);
    Reopen();
    if (!c.sent.empty()) SendRaw(c.sent);
    SteppingTime time{30000, 10000};
    AnswerFrame answer;
    EXPECT_FALSE(ReceiveAnswer(mFds[1], answer, 64, time.Budget()));
    EXPECT_LE(time.asked, 4);
  }
}

TEST_F(UserClientSocketTest, ClosedPeerBetweenFrames) {
  CloseTestEnd();
  AnswerFrame answer;
  EXPECT_FALSE(ReceiveAnswer(mFds[1], answer, 0));
  EXPECT_FALSE(SendCall(mFds[1], {Selector::Close, {}}));
}

// On a packet socket every send is a record of its own and a read takes one record whole (the rest of a longer
// record is lost), so a connection that works there sends each frame in one send and reads each answer in one
// read: a handshake, a command and a close are three of each.
TEST(UserClientSocketCountTest, EachCallIsOneSendAndItsAnswerOneRead) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
  SocketLink link(fds[1]);
  std::vector<std::size_t> received;
  std::thread drive([&] {
    const std::vector<Bytes> answers = {FrameHeaderBytes(0, 0),
                                        [] {
                                          Bytes b = FrameHeaderBytes(0, 40);
                                          b.resize(b.size() + 40, 0x33);
                                          return b;
                                        }(),
                                        FrameHeaderBytes(0, 0)};
    for (const Bytes& answer : answers) {
      Bytes record(2 * wire::kMaxFramePayload);
      const ssize_t n = ::recv(fds[0], record.data(), record.size(), 0);
      if (n <= 0) return;
      received.push_back(static_cast<std::size_t>(n));
      ASSERT_EQ(::send(fds[0], answer.data(), answer.size(), MSG_NOSIGNAL), ssize_t(answer.size()));
    }
  });
  wire::KernelRequest read;
  read.cdb[0] = 0xD8;
  read.cdbLength = 10;
  read.direction = wire::Direction::FromDevice;
  read.bufferLength = 512;
  const auto request = wire::EncodeRequest(read);
  AnswerFrame answer;
  EXPECT_TRUE(link.Call({Selector::Handshake, Bytes(wire::kHandshakeSize, 1)}, answer));
  EXPECT_TRUE(link.Call({Selector::Command, Bytes(request.begin(), request.end())}, answer));
  EXPECT_EQ(answer.payload, Bytes(40, 0x33));
  EXPECT_TRUE(link.Call({Selector::Close, {}}, answer));
  drive.join();
  ::close(fds[0]);
  // Each record held a whole call: its header and its payload.
  EXPECT_EQ(received, (std::vector<std::size_t>{8 + wire::kHandshakeSize, 8 + wire::kKernelRequestSize, 8}));
}

}  // namespace
}  // namespace azro::platform::user_client_socket
