/*
 * Moves length-prefixed frames over a stream socket using poll and nonblocking send and recv, so
 * each read or write ends when the optional deadline callback reports no time left. AwaitReady
 * waits in slices of at most 100 ms, and WriteAll and ReadAll loop over it. The frame readers and
 * writers handle the 8-byte header first, then the payload. Readers compare the header's length
 * with a bound before reading any payload, and append the payload in steps of at most 64 KiB as it
 * arrives.
 */
#include "wire/frame_io.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <sys/socket.h>

#include "wire/little_endian.h"

namespace azro::wire {
namespace {

// A wait is cut into slices so that a deadline kept on an injected clock is seen soon after it passes.
constexpr std::int64_t kWaitSliceMs = 100;
// Buffers grow by at most this much per step, as bytes arrive.
constexpr std::size_t kGrowthStep = 64 * 1024;

enum class Io { Done, PeerGone, TimedOut };

// Waits until the socket is ready for the events or the time is up.
Io AwaitReady(int fd, short events, const TimeLeft& timeLeft) {
  for (;;) {
    // With no deadline, -1 makes poll wait without limit.
    std::int64_t wait = -1;
    if (timeLeft) {
      const std::int64_t left = timeLeft();
      if (left <= 0) return Io::TimedOut;
      // With 250 ms left, for example, poll waits 100 ms and then asks the clock again, so a clock
      // that jumps ahead ends the wait within one slice.
      wait = std::min(left, kWaitSliceMs);
    }
    pollfd watched{fd, events, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(wait));
    // Any returned event counts, including POLLHUP or POLLERR; the following send or recv then
    // reports the failure.
    if (ready > 0) return Io::Done;
    // A poll timeout (0) or EINTR loops back to ask the clock again.
    if (ready < 0 && errno != EINTR) return Io::PeerGone;
  }
}

Io WriteAll(int fd, const std::uint8_t* data, std::size_t size, const TimeLeft& timeLeft) {
  while (size > 0) {
    if (Io ready = AwaitReady(fd, POLLOUT, timeLeft); ready != Io::Done) return ready;
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and MSG_DONTWAIT keeps a readiness
    // that has gone away from blocking past the deadline.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) return Io::PeerGone;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return Io::Done;
}

// Appends size bytes to out, growing it only as they arrive.
Io ReadAll(int fd, std::vector<std::uint8_t>& out, std::size_t size, const TimeLeft& timeLeft) {
  // end is an absolute size, so bytes already in out stay in place and the new ones follow them.
  const std::size_t end = out.size() + size;
  while (out.size() < end) {
    if (Io ready = AwaitReady(fd, POLLIN, timeLeft); ready != Io::Done) return ready;
    const std::size_t filled = out.size();
    // Growing by at most kGrowthStep per recv keeps a header claiming a huge length from
    // allocating it up front. For example, 200 KiB arrive into buffers of 64, 128, 192 and then
    // 200 KiB.
    out.resize(std::min(end, filled + kGrowthStep));
    const ssize_t n = ::recv(fd, out.data() + filled, out.size() - filled, MSG_DONTWAIT);
    const std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
    // The buffer shrinks back to the bytes actually received before the error is checked, so out
    // never holds bytes that did not arrive.
    out.resize(filled + got);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    // recv returning 0 means the peer closed the connection.
    if (n <= 0) return Io::PeerGone;
  }
  return Io::Done;
}

// Frame: 4-byte head word (selector or return code), 4-byte payload length, payload; all little-endian.
bool WriteFrame(int fd, std::uint32_t head, const std::vector<std::uint8_t>& payload, const TimeLeft& timeLeft) {
  // An oversized payload is refused before anything is written, so no partial frame reaches the
  // stream.
  if (payload.size() > kMaxFramePayload) return false;
  std::uint8_t header[8];
  PutLe32(header, head);
  PutLe32(header + 4, static_cast<std::uint32_t>(payload.size()));
  return WriteAll(fd, header, sizeof header, timeLeft) == Io::Done &&
         WriteAll(fd, payload.data(), payload.size(), timeLeft) == Io::Done;
}

Io ReadHeader(int fd, std::uint32_t& head, std::uint32_t& length, const TimeLeft& timeLeft) {
  std::vector<std::uint8_t> header;
  const Io read = ReadAll(fd, header, 8, timeLeft);
  if (read != Io::Done) return read;
  head = GetLe32(header.data());
  length = GetLe32(header.data() + 4);
  return Io::Done;
}

}  // namespace

std::size_t MaxCallPayload(Selector selector) {
  switch (selector) {
    case Selector::Handshake: return kHandshakeSize;
    case Selector::Close: return 0;
    case Selector::Command: return kKernelRequestSize + kMaxTransferBytes;
  }
  // Reached only for a value outside the enum, such as one cast from an unchecked integer.
  return 0;
}

std::size_t MaxAnswerPayload(const CallFrame& call) {
  // Only a command can have an answer payload, and a payload too short to hold a request yields 0.
  if (call.selector != Selector::Command || call.payload.size() < kKernelRequestSize) return 0;
  // Only the leading request record is decoded; any data for the device follows it.
  const auto request = DecodeRequest(std::span(call.payload).first(kKernelRequestSize));
  if (!request) return 0;
  const bool dataIn = request->direction == Direction::FromDevice;
  // A 512-byte read, for example, gives kKernelReplySize + 512, while a write gives
  // kKernelReplySize alone.
  return kKernelReplySize + (dataIn ? std::min<std::size_t>(request->bufferLength, kMaxTransferBytes) : 0);
}

bool WriteCall(int fd, const CallFrame& frame, const TimeLeft& timeLeft) {
  return WriteFrame(fd, static_cast<std::uint32_t>(frame.selector), frame.payload, timeLeft);
}

bool WriteAnswer(int fd, const AnswerFrame& frame, const TimeLeft& timeLeft) {
  return WriteFrame(fd, static_cast<std::uint32_t>(frame.code), frame.payload, timeLeft);
}

bool ReadAnswer(int fd, AnswerFrame& frame, std::size_t maxPayload, const TimeLeft& timeLeft) {
  std::uint32_t head = 0;
  std::uint32_t length = 0;
  // A length above the caller's bound is refused before any payload is read, leaving those bytes
  // unread on the socket.
  if (ReadHeader(fd, head, length, timeLeft) != Io::Done || length > maxPayload) return false;
  frame.code = static_cast<std::int32_t>(head);
  frame.payload.clear();
  return ReadAll(fd, frame.payload, length, timeLeft) == Io::Done;
}

CallReadStatus ReadCallStatus(int fd, CallFrame& frame, const TimeLeft& timeLeft) {
  std::uint32_t head = 0;
  std::uint32_t length = 0;
  const auto status = [](Io io) { return io == Io::TimedOut ? CallReadStatus::TimedOut : CallReadStatus::PeerGone; };
  if (Io read = ReadHeader(fd, head, length, timeLeft); read != Io::Done) return status(read);
  // The raw word is checked before the cast, so values such as 0x100 never become a Selector.
  if (head > 2) return CallReadStatus::Malformed;
  frame.selector = static_cast<Selector>(head);
  // On Malformed the payload is left unread, and frame.selector has already been set.
  if (length > MaxCallPayload(frame.selector)) return CallReadStatus::Malformed;
  frame.payload.clear();
  if (Io read = ReadAll(fd, frame.payload, length, timeLeft); read != Io::Done) return status(read);
  return CallReadStatus::Read;
}

}  // namespace azro::wire
