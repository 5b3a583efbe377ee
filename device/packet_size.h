// The size of a secure packet: the one sector of the drive that carries the secure channel.
#pragma once

#include <cstddef>

namespace azro::device {

inline constexpr std::size_t kPacketSize = 512;

}  // namespace azro::device
