// The drive's end of a user-client connection on a stream socket: calls read frame by frame, answers sent
// whole, each in one send. A read takes no more than the call can carry, and memory grows only as bytes
// arrive; every read and send waits no longer than the caller's deadline. The limits are documented in
// docs/wire-format.md.
#pragma once

#include <cstdint>
#include <functional>

#include "wire/user_client_wire.h"

namespace azro::emulator {

// Milliseconds that a read or send may still wait; 0 or less when the time is up. An empty one never ends.
using TimeLeft = std::function<std::int64_t()>;

// A malformed call (unknown selector, payload above what the call can carry) is answered before the
// connection is dropped; a peer that has gone or whose time is up is not.
enum class CallReadStatus { Read, PeerGone, TimedOut, Malformed };
CallReadStatus ReadCall(int fd, wire::CallFrame& call, const TimeLeft& timeLeft = {});

// False when the peer is gone, the time is up or the answer is larger than any may be.
bool SendAnswer(int fd, const wire::AnswerFrame& answer, const TimeLeft& timeLeft = {});

}  // namespace azro::emulator
