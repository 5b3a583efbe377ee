// The check a drive makes of the handshake record that opens every user-client connection.
#pragma once

#include <cstdint>
#include <span>

namespace azro::emulator {

// Un-whitens the 35-byte record; true when it carries the table bytes of a known command-class chain
// (a cartridge's or a generic command object's).
bool HandshakeAccepted(std::span<const std::uint8_t> record);

}  // namespace azro::emulator
