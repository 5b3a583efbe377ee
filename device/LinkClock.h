// Milliseconds and sleeping for the link transport, through the library's one clock.
#pragma once

#include <cstdint>

// A count that grows continuously and wraps; compare unsigned differences only.
std::uint32_t GetMilliseconds();
// Sleeps that long; 0 does not sleep at all.
void SleepMilliseconds(std::uint32_t aMilliseconds);
