// The driver's user client: a connection opened on a driver service node, carrying the three calls.
// Results are return codes: 0 success, anything else a failure.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/registry.h"
#include "wire/user_client_wire.h"

namespace azro::platform::user_client {

using Connection = std::uint32_t;
inline constexpr Connection kNoConnection = 0;

// Return codes of the calls themselves; codes from the drive are passed on as the drive gave them.
inline constexpr int kSuccess = wire::kReturnSuccess;
inline constexpr int kBadArgument = wire::kReturnBadArgument;
inline constexpr int kNoDevice = wire::kReturnNoDevice;

// Opens a connection of the given type (only type 0 exists) to the drive behind a service node.
int Open(registry::Handle service, std::uint32_t type, Connection& connection);
// Selector 0: the 35-byte handshake record.
int Handshake(Connection connection, std::span<const std::uint8_t, wire::kHandshakeSize> record);
// Selector 1: close, before the service connection is closed.
int CloseCall(Connection connection);
// Selector 2: one command. Data goes to the drive or comes back into `data`, as the request's direction says;
// `received` tells how many bytes came back (a drive may answer with fewer than the buffer holds).
int Command(Connection connection, const wire::KernelRequest& request, std::span<std::uint8_t> data,
            wire::KernelReply& reply, std::size_t& received);
// Ends the connection; the handle is invalid afterwards.
int ServiceClose(Connection connection);

// For tests: connections opened and not yet closed.
std::size_t OpenConnections();

}  // namespace azro::platform::user_client
