#include "platform/user_client_socket.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/clock.h"

namespace azro::platform::user_client_socket {
namespace {

// A wait is cut into slices so that a deadline kept on an injected clock is seen soon after it passes.
constexpr std::int64_t kWaitSliceMs = 100;
// The answer's buffer grows by at most this much per read, as bytes arrive.
constexpr std::size_t kGrowthStep = 64 * 1024;

// Whether the socket became ready for the events before the time was up and without an error.
bool AwaitReady(int fd, short events, const TimeLeft& timeLeft) {
  for (;;) {
    std::int64_t wait = -1;
    if (timeLeft) {
      const std::int64_t left = timeLeft();
      if (left <= 0) return false;
      wait = std::min(left, kWaitSliceMs);
    }
    pollfd watched{fd, events, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(wait));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool Retry(ssize_t result) { return result < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK); }

}  // namespace

bool SendCall(int fd, const wire::CallFrame& call, const TimeLeft& timeLeft) {
  if (call.payload.size() > wire::kMaxFramePayload) return false;
  auto header = wire::EncodeFrameHeader(
      {static_cast<std::uint32_t>(call.selector), static_cast<std::uint32_t>(call.payload.size())});
  iovec parts[2] = {{header.data(), header.size()},
                    {const_cast<std::uint8_t*>(call.payload.data()), call.payload.size()}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = call.payload.empty() ? 1 : 2;
  // One send for the whole frame; a socket that takes only part of it gets the rest in further sends.
  while (message.msg_iovlen > 0) {
    if (!AwaitReady(fd, POLLOUT, timeLeft)) return false;
    ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (Retry(sent)) continue;
    if (sent <= 0) return false;
    while (message.msg_iovlen > 0 && static_cast<std::size_t>(sent) >= message.msg_iov->iov_len) {
      sent -= static_cast<ssize_t>(message.msg_iov->iov_len);
      ++message.msg_iov;
      --message.msg_iovlen;
    }
    if (message.msg_iovlen > 0) {
      message.msg_iov->iov_base = static_cast<std::uint8_t*>(message.msg_iov->iov_base) + sent;
      message.msg_iov->iov_len -= static_cast<std::size_t>(sent);
    }
  }
  return true;
}

bool ReceiveAnswer(int fd, wire::AnswerFrame& answer, std::size_t maxPayload, const TimeLeft& timeLeft) {
  std::vector<std::uint8_t> bytes;
  // Until the header is in, the answer may be as long as the call can get.
  std::size_t frameSize = wire::kFrameHeaderSize + maxPayload;
  bool headerRead = false;
  while (!headerRead || bytes.size() < frameSize) {
    if (!AwaitReady(fd, POLLIN, timeLeft)) return false;
    const std::size_t filled = bytes.size();
    bytes.resize(std::min(frameSize, filled + kGrowthStep));
    const ssize_t n = ::recv(fd, bytes.data() + filled, bytes.size() - filled, MSG_DONTWAIT);
    bytes.resize(filled + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (Retry(n)) continue;
    if (n <= 0) return false;
    if (!headerRead && bytes.size() >= wire::kFrameHeaderSize) {
      const wire::FrameHeader header = wire::DecodeFrameHeader(std::span(bytes).first<wire::kFrameHeaderSize>());
      if (header.length > maxPayload) return false;
      answer.code = static_cast<std::int32_t>(header.head);
      frameSize = wire::kFrameHeaderSize + header.length;
      headerRead = true;
    }
    if (bytes.size() > frameSize) return false;
  }
  answer.payload.assign(bytes.begin() + wire::kFrameHeaderSize, bytes.end());
  return true;
}

SocketLink::~SocketLink() { ::close(mFd); }

// One deadline for the whole call: sending it and every byte of its answer.
bool SocketLink::Call(const wire::CallFrame& call, wire::AnswerFrame& answer) {
  azro::platform::Clock& clock = azro::platform::CurrentClock();
  const std::uint32_t start = clock.Milliseconds();
  const TimeLeft timeLeft = [&clock, start] {
    return std::int64_t{kCallTimeoutMs} - std::int64_t{clock.Milliseconds() - start};
  };
  return SendCall(mFd, call, timeLeft) && ReceiveAnswer(mFd, answer, wire::MaxAnswerPayload(call), timeLeft);
}

}  // namespace azro::platform::user_client_socket
