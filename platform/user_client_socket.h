// The host's end of the software drive's user-client connection on a stream socket. A call goes out as one
// frame in one send; its answer comes in whole, in as few reads as the bytes arrive in (one, when the drive
// sends it whole). Every read is bounded by what the call can get, and memory grows only as bytes arrive. The
// limits are documented in docs/wire-format.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/drive_host.h"
#include "wire/user_client_wire.h"

namespace azro::platform::user_client_socket {

// Milliseconds that a send or read may still wait; 0 or less when the time is up. An empty one never ends.
using TimeLeft = std::function<std::int64_t()>;

// Each returns false when the peer is gone, the time is up or the frame is larger than it may be.
bool SendCall(int fd, const wire::CallFrame& call, const TimeLeft& timeLeft = {});
// Bytes beyond the answer mean the peer is out of step: that fails too.
bool ReceiveAnswer(int fd, wire::AnswerFrame& answer, std::size_t maxPayload, const TimeLeft& timeLeft = {});

// A drive link over a connected socket (owned); each call and its answer are given 30 seconds on the clock.
class SocketLink final : public DriveLink {
 public:
  explicit SocketLink(int fd) : mFd(fd) {}
  ~SocketLink() override;
  SocketLink(const SocketLink&) = delete;
  SocketLink& operator=(const SocketLink&) = delete;

  bool Call(const wire::CallFrame& call, wire::AnswerFrame& answer) override;

 private:
  int mFd;
};

// How long a call and its answer, or connecting, may take before the drive counts as gone.
inline constexpr std::uint32_t kCallTimeoutMs = 30000;

}  // namespace azro::platform::user_client_socket
