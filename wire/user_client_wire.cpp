/*
 * Converts the user-client records and frame headers to and from their fixed byte layouts and sets
 * the size limits for each call and its answer. Encoders start from zeroed arrays, so bytes no
 * field fills, including the buffer address at offset 20, go out as 0. Decoders return nothing on
 * a wrong size or an out-of-range byte. DecodeCommandPayload builds on DecodeRequest to check a
 * whole command call. MaxAnswerPayload decodes the same request to size the reply.
 */
#include "wire/user_client_wire.h"

#include <algorithm>

#include "wire/little_endian.h"

namespace azro::wire {

std::array<std::uint8_t, kKernelRequestSize> EncodeRequest(const KernelRequest& request) {
  std::array<std::uint8_t, kKernelRequestSize> bytes{};
  // At most 16 CDB bytes are copied, even when cdbLength is larger; for a cdbLength of 6, bytes
  // 6..15 stay zero.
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
  // Checking the length before the loop keeps it inside the 16-byte cdb, and a direction byte of 3
  // or more is refused before the cast.
  if (request.cdbLength > kMaxCdbLength || bytes[17] > 2) return std::nullopt;
  for (std::size_t i = 0; i < request.cdbLength; ++i) request.cdb[i] = bytes[i];
  request.direction = static_cast<Direction>(bytes[17]);
  request.kernelOption = bytes[18];
  request.bufferLength = GetLe32(&bytes[24]);
  return request;
}

std::optional<KernelRequest> DecodeCommandPayload(std::span<const std::uint8_t> payload) {
  if (payload.size() < kKernelRequestSize) return std::nullopt;
  auto request = DecodeRequest(payload.first(kKernelRequestSize));
  if (!request || request->cdbLength == 0 || request->bufferLength > kMaxTransferBytes) return std::nullopt;
  const bool hasBuffer = request->direction != Direction::None;
  const std::size_t dataOut = request->direction == Direction::ToDevice ? request->bufferLength : 0;
  // For example, direction 2 with bufferLength 512 needs a 540-byte payload (28+512). Direction 1
  // with 512 needs exactly 28 bytes, and direction 0 needs bufferLength 0.
  if (hasBuffer != (request->bufferLength != 0) || payload.size() != kKernelRequestSize + dataOut) return std::nullopt;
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

std::array<std::uint8_t, kFrameHeaderSize> EncodeFrameHeader(const FrameHeader& header) {
  std::array<std::uint8_t, kFrameHeaderSize> bytes{};
  PutLe32(&bytes[0], header.head);
  PutLe32(&bytes[4], header.length);
  return bytes;
}

FrameHeader DecodeFrameHeader(std::span<const std::uint8_t, kFrameHeaderSize> bytes) {
  return {GetLe32(&bytes[0]), GetLe32(&bytes[4])};
}

std::optional<Selector> CallSelector(std::uint32_t head) {
  // Selectors run 0..2 without gaps, so any head above 2 is unknown.
  if (head > static_cast<std::uint32_t>(Selector::Command)) return std::nullopt;
  return static_cast<Selector>(head);
}

std::size_t MaxCallPayload(Selector selector) {
  switch (selector) {
    case Selector::Handshake: return kHandshakeSize;
    case Selector::Close: return 0;
    case Selector::Command: return kKernelRequestSize + kMaxTransferBytes;
  }
  // Reached only for a selector value outside the three enumerators.
  return 0;
}

std::size_t MaxAnswerPayload(const CallFrame& call) {
  if (call.selector != Selector::Command || call.payload.size() < kKernelRequestSize) return 0;
  const auto request = DecodeRequest(std::span(call.payload).first(kKernelRequestSize));
  if (!request) return 0;
  const bool dataIn = request->direction == Direction::FromDevice;
  // For example, direction 1 with bufferLength 4096 allows 36+4096 = 4132 bytes. The cap keeps an
  // oversized length from raising the limit.
  return kKernelReplySize + (dataIn ? std::min<std::size_t>(request->bufferLength, kMaxTransferBytes) : 0);
}

}  // namespace azro::wire
