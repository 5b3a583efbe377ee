// The process's pseudo-random source (the handshake's key byte is drawn from it).
#pragma once

#include <cstdint>

namespace azro::platform {

// The next value; the source is seeded from the system's entropy at first use.
std::uint32_t NextRandom();
// Restarts the sequence from a fixed seed, so that a test can know the values drawn.
void SeedRandom(std::uint32_t seed);

}  // namespace azro::platform
