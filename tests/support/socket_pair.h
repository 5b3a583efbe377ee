// Two connected stream sockets for the tests of one end of the user-client connection: the test plays the other
// end with raw bytes. Also a deadline that passes without waiting for it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace azro::testing {

using Bytes = std::vector<std::uint8_t>;

class SocketPairTest : public ::testing::Test {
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
  // The test's end: mFds[0]; the end under test: mFds[1].
  void SendRaw(const Bytes& bytes) { ASSERT_EQ(::write(mFds[0], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  Bytes ReceiveRaw(std::size_t size) {
    Bytes bytes(size);
    EXPECT_EQ(::recv(mFds[0], bytes.data(), size, MSG_WAITALL), ssize_t(size));
    return bytes;
  }
  void CloseTestEnd() {
    ::close(mFds[0]);
    mFds[0] = -1;
  }

  int mFds[2] = {-1, -1};
};

// A frame header as the bytes stand on the socket.
inline Bytes FrameHeaderBytes(std::uint32_t head, std::uint32_t length) {
  return {static_cast<std::uint8_t>(head),
          0,
          0,
          0,
          static_cast<std::uint8_t>(length),
          static_cast<std::uint8_t>(length >> 8),
          static_cast<std::uint8_t>(length >> 16),
          static_cast<std::uint8_t>(length >> 24)};
}

// A clock that moves on by a step each time it is asked, so that a deadline passes without waiting for it.
struct SteppingTime {
  std::int64_t left;
  std::int64_t step;
  int asked = 0;
  std::function<std::int64_t()> Budget() {
    return [this] {
      ++asked;
      return left -= step;
    };
  }
};

// What the peer of a cut or silent connection ever sent.
struct CutFrame {
  const char* name;
  Bytes sent;
};
inline const CutFrame kCutFrames[] = {
    {"silent peer", {}},
    {"header cut short", {0x02, 0, 0}},
    {"payload cut short", {0x02, 0, 0, 0, 0x10, 0, 0, 0, 0x01}},
};

}  // namespace azro::testing
