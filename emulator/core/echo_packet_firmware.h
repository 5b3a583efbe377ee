// The firmware a drive runs when no other is given: each read of the packet sector returns the last packet
// written there (zeros before the first).
#pragma once

#include "emulator/core/packet_firmware.h"

namespace azro::emulator {

class EchoPacketFirmware final : public PacketFirmware {
 public:
  void PacketWritten(const Packet& packet) override { mLast = packet; }
  Packet PacketToRead() override { return mLast; }
  void Reset() override { mLast = {}; }

 private:
  Packet mLast{};
};

}  // namespace azro::emulator
