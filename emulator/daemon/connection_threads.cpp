#include "emulator/daemon/connection_threads.h"

#include <cstdint>
#include <stdexcept>

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "emulator/daemon/call_stream.h"

namespace azro::emulator {
namespace {

void ServeCalls(int fd, EmulatedDrive& drive, std::chrono::milliseconds idleTimeout) {
  auto connection = drive.Connect();
  wire::CallFrame call;
  for (;;) {
    // Each call, and then its answer, gets the idle time from the moment the drive starts waiting for it.
    const auto deadline = std::chrono::steady_clock::now() + idleTimeout;
    const TimeLeft timeLeft = [deadline] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    };
    switch (ReadCall(fd, call, timeLeft)) {
      case CallReadStatus::PeerGone:
      case CallReadStatus::TimedOut: return;
      case CallReadStatus::Malformed:
        // The stream may be out of step after a bad frame: answer it, then drop the connection.
        SendAnswer(fd, {wire::kReturnBadArgument, {}}, timeLeft);
        return;
      case CallReadStatus::Read: break;
    }
    if (!SendAnswer(fd, connection->Call(call), timeLeft)) return;
  }
}

}  // namespace

ConnectionThreads::ConnectionThreads(ConnectionLimits limits)
    : mLimits(limits), mFinishedFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (mFinishedFd < 0) throw std::runtime_error("cannot make the connection threads' event");
}

ConnectionThreads::~ConnectionThreads() {
  for (auto& slot : mSlots) ::shutdown(slot->fd, SHUT_RDWR);
  for (auto& slot : mSlots) {
    slot->thread.join();
    ::close(slot->fd);
  }
  ::close(mFinishedFd);
}

bool ConnectionThreads::HasRoom() {
  std::uint64_t count = 0;
  while (::read(mFinishedFd, &count, sizeof count) == sizeof count) {
  }
  ReapFinished();
  return mSlots.size() < mLimits.maxConnections;
}

void ConnectionThreads::Serve(int fd, EmulatedDrive& drive) {
  auto slot = std::make_unique<Slot>();
  slot->fd = fd;
  Slot* raw = slot.get();
  const int finishedFd = mFinishedFd;
  slot->thread = std::thread([raw, &drive, finishedFd, idleTimeout = mLimits.idleTimeout] {
    ServeCalls(raw->fd, drive, idleTimeout);
    ::shutdown(raw->fd, SHUT_RDWR);  // the peer sees the end now; the descriptor is closed when reaped
    raw->finished = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(finishedFd, &one, sizeof one);
  });
  mSlots.push_back(std::move(slot));
}

// The socket is closed only here, after its thread ended, so a shutdown never meets a reused descriptor.
void ConnectionThreads::ReapFinished() {
  for (auto it = mSlots.begin(); it != mSlots.end();) {
    if ((*it)->finished) {
      (*it)->thread.join();
      ::close((*it)->fd);
      it = mSlots.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace azro::emulator
