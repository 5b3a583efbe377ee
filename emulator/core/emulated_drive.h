// The software drive: one emulated drive, its firmware and its persistent state.
// This is the contract between the drive core, its daemon and the tests' in-process loopback.
#pragma once

#include <memory>

#include "registry_record.h"
#include "user_client_wire.h"

namespace azro::emulator {

// One user-client connection (from open to close), carrying the three user-client calls.
class DriveConnection {
 public:
  virtual ~DriveConnection() = default;
  // Serves one call; the answer carries the return code and the output bytes, as on the socket.
  virtual wire::AnswerFrame Call(const wire::CallFrame& call) = 0;
};

}  // namespace azro::emulator
