// Blocking frame I/O of the user-client connection on a stream socket, for both ends. Every read is bounded by
// what the call it belongs to can carry, its buffer grows only as bytes arrive, and every read and write waits
// no longer than the caller's deadline. The limits are documented in docs/wire-format.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "wire/user_client_wire.h"

namespace azro::wire {

// Milliseconds that a read or write may still wait; 0 or less when the time is up. An empty one never ends.
using TimeLeft = std::function<std::int64_t()>;

// The largest payload of a call with this selector: a handshake record, nothing for a close, a request with at
// most the drive's largest transfer for a command.
std::size_t MaxCallPayload(Selector selector);
// The largest answer payload this call can get: none for a handshake or a close, the reply and at most the
// request's buffer length of data for a command (none for a malformed one).
std::size_t MaxAnswerPayload(const CallFrame& call);

// Each returns false when the peer is gone, the time is up or the frame is larger than it may be.
bool WriteCall(int fd, const CallFrame& frame, const TimeLeft& timeLeft = {});
bool WriteAnswer(int fd, const AnswerFrame& frame, const TimeLeft& timeLeft = {});
bool ReadAnswer(int fd, AnswerFrame& frame, std::size_t maxPayload, const TimeLeft& timeLeft = {});

// The drive's read of a call. A malformed call (unknown selector, payload above what the call can carry) is
// answered before the connection is dropped; a peer that has gone or whose time is up is not.
enum class CallReadStatus { Read, PeerGone, TimedOut, Malformed };
CallReadStatus ReadCallStatus(int fd, CallFrame& frame, const TimeLeft& timeLeft = {});

}  // namespace azro::wire
