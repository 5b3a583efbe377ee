// How the fingerprint commands are sent: the largest request, and one exchange with the answer checked.
#pragma once

#include <cstdint>

#include "device/PTCommand.h"

namespace azro::device {

// Largest request, header included.
constexpr std::uint32_t kLargestRequest = kPTCommandLimit - 1;

// True when a request of aFixed bytes plus aData bytes of caller data fits.
constexpr bool RequestFits(std::uint32_t aFixed, std::uint32_t aData) { return aData <= kLargestRequest - aFixed; }

// PTTransact for the commands: the answer must hold all it announced and at least aMinimum bytes, else
// kPTErrBadAnswer. aReceivedPt (may be null) gets the length that arrived.
PTResult ExchangeCommand(PTSession* aSessionPt, std::uint16_t aCode, std::uint32_t aLength, std::uint32_t aMinimum,
                         std::uint32_t* aReceivedPt = nullptr);

}  // namespace azro::device
