#include "emulator/daemon/call_stream.h"

#include <algorithm>
#include <cerrno>
#include <span>

#include <poll.h>
#include <sys/socket.h>

namespace azro::emulator {
namespace {

// A wait is cut into slices so that a deadline kept on an injected clock is seen soon after it passes.
constexpr std::int64_t kWaitSliceMs = 100;
// A call's buffer grows by at most this much per read, as bytes arrive.
constexpr std::size_t kGrowthStep = 64 * 1024;

enum class Io { Done, PeerGone, TimedOut };

Io AwaitReady(int fd, short events, const TimeLeft& timeLeft) {
  for (;;) {
    const std::int64_t left = timeLeft ? timeLeft() : -1;
    if (timeLeft && left <= 0) return Io::TimedOut;
    pollfd watched{fd, events, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(timeLeft ? std::min(left, kWaitSliceMs) : -1));
    if (ready > 0) return Io::Done;
    if (ready < 0 && errno != EINTR) return Io::PeerGone;
  }
}

bool Interrupted(ssize_t result) { return result < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK); }

// Appends exactly size bytes to out: a peer may send its next call right behind this one.
Io ReadExactly(int fd, std::vector<std::uint8_t>& out, std::size_t size, const TimeLeft& timeLeft) {
  const std::size_t end = out.size() + size;
  while (out.size() < end) {
    if (Io ready = AwaitReady(fd, POLLIN, timeLeft); ready != Io::Done) return ready;
    const std::size_t filled = out.size();
    out.resize(std::min(end, filled + kGrowthStep));
    const ssize_t n = ::recv(fd, out.data() + filled, out.size() - filled, MSG_DONTWAIT);
    out.resize(filled + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (Interrupted(n)) continue;
    if (n <= 0) return Io::PeerGone;
  }
  return Io::Done;
}

}  // namespace

CallReadStatus ReadCall(int fd, wire::CallFrame& call, const TimeLeft& timeLeft) {
  const auto failed = [](Io io) { return io == Io::TimedOut ? CallReadStatus::TimedOut : CallReadStatus::PeerGone; };
  std::vector<std::uint8_t> headerBytes;
  if (Io read = ReadExactly(fd, headerBytes, wire::kFrameHeaderSize, timeLeft); read != Io::Done) return failed(read);
  const wire::FrameHeader header = wire::DecodeFrameHeader(std::span(headerBytes).first<wire::kFrameHeaderSize>());
  const auto selector = wire::CallSelector(header.head);
  if (!selector || header.length > wire::MaxCallPayload(*selector)) return CallReadStatus::Malformed;
  call.selector = *selector;
  call.payload.clear();
  if (Io read = ReadExactly(fd, call.payload, header.length, timeLeft); read != Io::Done) return failed(read);
  return CallReadStatus::Read;
}

bool SendAnswer(int fd, const wire::AnswerFrame& answer, const TimeLeft& timeLeft) {
  if (answer.payload.size() > wire::kMaxFramePayload) return false;
  // Header and payload in one buffer, so that the answer leaves in one send.
  std::vector<std::uint8_t> frame(wire::kFrameHeaderSize + answer.payload.size());
  const auto header = wire::EncodeFrameHeader(
      {static_cast<std::uint32_t>(answer.code), static_cast<std::uint32_t>(answer.payload.size())});
  std::copy(header.begin(), header.end(), frame.begin());
  std::copy(answer.payload.begin(), answer.payload.end(), frame.begin() + wire::kFrameHeaderSize);
  std::span<const std::uint8_t> left(frame);
  while (!left.empty()) {
    if (AwaitReady(fd, POLLOUT, timeLeft) != Io::Done) return false;
    const ssize_t sent = ::send(fd, left.data(), left.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (Interrupted(sent)) continue;
    if (sent <= 0) return false;
    left = left.subspan(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace azro::emulator
