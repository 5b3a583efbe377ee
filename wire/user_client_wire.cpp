#include "user_client_wire.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace azro::wire {
namespace {

void PutLe32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetLe32(const std::uint8_t* at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::recv(fd, data, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Frame: 4-byte head word (selector or return code), 4-byte payload length, payload; all little-endian.
bool WriteFrame(int fd, std::uint32_t head, const std::vector<std::uint8_t>& payload) {
  if (payload.size() > kMaxFramePayload) return false;
  std::uint8_t header[8];
  PutLe32(header, head);
  PutLe32(header + 4, static_cast<std::uint32_t>(payload.size()));
  return WriteAll(fd, header, sizeof header) && WriteAll(fd, payload.data(), payload.size());
}

enum class FrameRead { Read, PeerGone, TooLong };

FrameRead ReadFrame(int fd, std::uint32_t& head, std::vector<std::uint8_t>& payload) {
  std::uint8_t header[8];
  if (!ReadAll(fd, header, sizeof header)) return FrameRead::PeerGone;
  head = GetLe32(header);
  std::uint32_t length = GetLe32(header + 4);
  if (length > kMaxFramePayload) return FrameRead::TooLong;
  payload.resize(length);
  return ReadAll(fd, payload.data(), length) ? FrameRead::Read : FrameRead::PeerGone;
}

}  // namespace

std::array<std::uint8_t, kKernelRequestSize> EncodeRequest(const KernelRequest& request) {
  std::array<std::uint8_t, kKernelRequestSize> bytes{};
  for (std::size_t i = 0; i < kMaxCdbLength && i < request.cdbLength; ++i) bytes[i] = request.cdb[i];
  bytes[16] = request.cdbLength;
  bytes[17] = static_cast<std::uint8_t>(request.direction);
  bytes[18] = request.kernelOption;
  PutLe32(&bytes[24], request.bufferLength);
  return bytes;
}

std::optional<KernelRequest> DecodeRequest(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kKernelRequestSize) return std::nullopt;
  KernelRequest request;
  request.cdbLength = bytes[16];
  if (request.cdbLength > kMaxCdbLength || bytes[17] > 2) return std::nullopt;
  for (std::size_t i = 0; i < request.cdbLength; ++i) request.cdb[i] = bytes[i];
  request.direction = static_cast<Direction>(bytes[17]);
  request.kernelOption = bytes[18];
  request.bufferLength = GetLe32(&bytes[24]);
  return request;
}

std::array<std::uint8_t, kKernelReplySize> EncodeReply(const KernelReply& reply) {
  std::array<std::uint8_t, kKernelReplySize> bytes{};
  bytes[0] = reply.status;
  for (std::size_t i = 0; i < kSenseSize; ++i) bytes[4 + i] = reply.sense[i];
  return bytes;
}

std::optional<KernelReply> DecodeReply(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kKernelReplySize) return std::nullopt;
  KernelReply reply;
  reply.status = bytes[0];
  for (std::size_t i = 0; i < kSenseSize; ++i) reply.sense[i] = bytes[4 + i];
  return reply;
}

bool WriteCall(int fd, const CallFrame& frame) {
  return WriteFrame(fd, static_cast<std::uint32_t>(frame.selector), frame.payload);
}

bool ReadCall(int fd, CallFrame& frame) { return ReadCallStatus(fd, frame) == CallReadStatus::Read; }

CallReadStatus ReadCallStatus(int fd, CallFrame& frame) {
  std::uint32_t head = 0;
  switch (ReadFrame(fd, head, frame.payload)) {
    case FrameRead::PeerGone: return CallReadStatus::PeerGone;
    case FrameRead::TooLong: return CallReadStatus::Malformed;
    case FrameRead::Read: break;
  }
  if (head > 2) return CallReadStatus::Malformed;
  frame.selector = static_cast<Selector>(head);
  return CallReadStatus::Read;
}

bool WriteAnswer(int fd, const AnswerFrame& frame) {
  return WriteFrame(fd, static_cast<std::uint32_t>(frame.code), frame.payload);
}

bool ReadAnswer(int fd, AnswerFrame& frame) {
  std::uint32_t head = 0;
  if (ReadFrame(fd, head, frame.payload) != FrameRead::Read) return false;
  frame.code = static_cast<std::int32_t>(head);
  return true;
}

}  // namespace azro::wire
