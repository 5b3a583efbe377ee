// Records exchanged between the library's user-client connection and the drive behind it.
// Shared by both sides; the byte layout is documented in docs/wire-format.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace azro::wire {

inline constexpr std::size_t kHandshakeSize = 35;
inline constexpr std::size_t kHandshakeMaxData = 32;
inline constexpr std::size_t kKernelRequestSize = 28;
inline constexpr std::size_t kKernelReplySize = 36;
inline constexpr std::size_t kSenseSize = 18;
inline constexpr std::size_t kMaxCdbLength = 16;
// The drive's largest transfer: the data of one SCSI command, 2048 blocks of 512 bytes.
inline constexpr std::uint32_t kMaxTransferBytes = 1u << 20;
// The largest payload of any frame in either direction: a reply and the largest transfer.
inline constexpr std::uint32_t kMaxFramePayload = kKernelReplySize + kMaxTransferBytes;

// User-client call selectors.
enum class Selector : std::uint8_t { Handshake = 0, Close = 1, Command = 2 };

// Data direction byte of a kernel request.
enum class Direction : std::uint8_t { None = 0, FromDevice = 1, ToDevice = 2 };

// Return codes of a user-client call; 0 is success, anything else a failure.
enum ReturnCode : std::int32_t {
  kReturnSuccess = 0,
  kReturnError = 1,        // the drive failed the call
  kReturnBadArgument = 2,  // malformed record or length
  kReturnNotOpen = 3,      // a command before a valid handshake
  kReturnRefused = 4,      // handshake refused
  kReturnNoDevice = 5,     // the drive is gone (connection lost)
};

// ScsiKernelRequest, 28 bytes. On this wire the data bytes travel inline after the record,
// so the buffer address field (offset 20) is always written as 0 and ignored on reading.
struct KernelRequest {
  std::array<std::uint8_t, kMaxCdbLength> cdb{};
  std::uint8_t cdbLength = 0;
  Direction direction = Direction::None;
  std::uint8_t kernelOption = 0;
  std::uint32_t bufferLength = 0;
};

// ScsiKernelReply, 36 bytes: status byte at 0, 18 sense bytes at 4. On this wire, for direction 1, the reply is
// followed by the bytes the device transferred: at most bufferLength, none after CHECK CONDITION; the host copies
// them to the start of its buffer and leaves the rest of it untouched.
struct KernelReply {
  std::uint8_t status = 0;
  std::array<std::uint8_t, kSenseSize> sense{};
};

std::array<std::uint8_t, kKernelRequestSize> EncodeRequest(const KernelRequest& request);
// Refuses a direction byte outside 0..2 or a CDB length above 16.
std::optional<KernelRequest> DecodeRequest(std::span<const std::uint8_t> bytes);
// The request of a command call's payload, when the payload is one a drive carries out: a CDB of at least one
// byte, a buffer length of at most kMaxTransferBytes that is 0 exactly for direction 0, and, after the request,
// exactly the data-out bytes (direction 2) or nothing.
std::optional<KernelRequest> DecodeCommandPayload(std::span<const std::uint8_t> payload);
std::array<std::uint8_t, kKernelReplySize> EncodeReply(const KernelReply& reply);
std::optional<KernelReply> DecodeReply(std::span<const std::uint8_t> bytes);

// One call travelling from the host to the drive: selector and its input bytes.
struct CallFrame {
  Selector selector = Selector::Close;
  std::vector<std::uint8_t> payload;
};

// The drive's answer to one call: the return code and the output bytes.
struct AnswerFrame {
  std::int32_t code = kReturnSuccess;
  std::vector<std::uint8_t> payload;
};

// A frame on the socket: this header, then the payload. The head word is a call's selector or an answer's
// return code; both words are little-endian.
inline constexpr std::size_t kFrameHeaderSize = 8;
struct FrameHeader {
  std::uint32_t head = 0;
  std::uint32_t length = 0;
};
std::array<std::uint8_t, kFrameHeaderSize> EncodeFrameHeader(const FrameHeader& header);
FrameHeader DecodeFrameHeader(std::span<const std::uint8_t, kFrameHeaderSize> bytes);
// The selector a call's head word names; none for an unknown one.
std::optional<Selector> CallSelector(std::uint32_t head);

// The largest payload of a call with this selector: a handshake record, nothing for a close, a request with at
// most the drive's largest transfer for a command.
std::size_t MaxCallPayload(Selector selector);
// The largest answer payload this call can get: none for a handshake or a close, the reply and at most the
// request's buffer length of data for a command (none for a malformed one).
std::size_t MaxAnswerPayload(const CallFrame& call);

}  // namespace azro::wire
