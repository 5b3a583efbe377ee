// Request sizes of the fingerprint commands.
#pragma once

#include <cstdint>

#include "device/PTCommand.h"

// Largest request, header included.
constexpr std::uint32_t kPTLargestRequest = kPTCommandLimit - 1;

// True when a request of aFixed bytes plus aData bytes of caller data fits.
constexpr bool PTRequestFits(std::uint32_t aFixed, std::uint32_t aData)
{
    return aData <= kPTLargestRequest - aFixed;
}
