// The firmware behind the packet sector (sector 2) of a locked drive.
#pragma once

#include <array>
#include <cstdint>

#include "emulator/core/state_store.h"

namespace azro::emulator {

using Packet = std::array<std::uint8_t, 512>;

// What the packet firmware may ask of the drive around it.
class DriveServices {
 public:
  virtual ~DriveServices() = default;
  virtual StateStore& State() = 0;
  // Leave the configuration disk and present the data disk (takes effect for the next command).
  virtual void Unlock() = 0;
};

class PacketFirmware {
 public:
  virtual ~PacketFirmware() = default;
  // A packet the host wrote to sector 2.
  virtual void PacketWritten(const Packet& packet) = 0;
  // What the next read of sector 2 returns.
  virtual Packet PacketToRead() = 0;
  // The drive was unplugged: forget every session.
  virtual void Reset() = 0;
};

}  // namespace azro::emulator
