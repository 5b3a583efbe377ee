// The daemon's connection handling in-process, with short limits: a connection that sends nothing, or too
// little, within the idle time is closed, and no more connections are served at once than the limit.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "emulator/daemon/connection_threads.h"
#include "emulator/drive/emulated_drive.h"

namespace azro::emulator {
namespace {

using namespace std::chrono_literals;

// Ample time for what should happen at once, so that a busy machine never fails the test.
constexpr int kPatienceMs = 10000;

class ConnectionThreadsTest : public ::testing::Test {
 protected:
  // A connection served by `threads`; the test holds the host's end.
  int Connect(ConnectionThreads& threads) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    threads.Serve(fds[1], drive);
    mHostEnds.push_back(fds[0]);
    return fds[0];
  }
  ~ConnectionThreadsTest() override {
    for (int fd : mHostEnds) ::close(fd);
  }

  // Whether the drive closed the connection, waiting at most `waitMs`.
  static bool ClosedByTheDrive(int fd, int waitMs) {
    pollfd watched{fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&watched, 1, waitMs) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
  }

  static DriveOptions SmallDrive() {
    DriveOptions options;
    options.dataBlocks = 64;  // kept in memory
    return options;
  }

  EmulatedDrive drive{SmallDrive()};
  std::vector<int> mHostEnds;
};

TEST_F(ConnectionThreadsTest, AConnectionThatSendsTooLittleIsClosedAfterTheIdleTime) {
  ConnectionThreads threads({.maxConnections = 4, .idleTimeout = 50ms});
  const int silent = Connect(threads);
  EXPECT_TRUE(ClosedByTheDrive(silent, kPatienceMs));

  // A byte now and then does not keep it open: the whole call must come within the idle time.
  const int trickling = Connect(threads);
  bool closed = false;
  for (int sent = 0; sent < kPatienceMs / 20 && !closed; ++sent) {
    const std::uint8_t byte = 0;
    if (::send(trickling, &byte, 1, MSG_NOSIGNAL) != 1) break;
    closed = ClosedByTheDrive(trickling, 20);
  }
  EXPECT_TRUE(closed || ClosedByTheDrive(trickling, 0));
}

TEST_F(ConnectionThreadsTest, NoMoreThanTheLimitAreServedAtOnce) {
  ConnectionThreads threads({.maxConnections = 2, .idleTimeout = 60s});
  ASSERT_TRUE(threads.HasRoom());
  const int first = Connect(threads);
  Connect(threads);
  EXPECT_FALSE(threads.HasRoom());

  ::shutdown(first, SHUT_RDWR);  // the host hangs up: its connection ends and makes room
  pollfd finished{threads.FinishedFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&finished, 1, kPatienceMs), 1);
  EXPECT_TRUE(threads.HasRoom());
}

}  // namespace
}  // namespace azro::emulator
