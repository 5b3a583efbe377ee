// The whole firmware of a locked drive: the secure session behind the packet sector, with the
// fingerprint module answering the module requests that the session carries.
#pragma once

#include "emulator/module/fingerprint_module.h"
#include "emulator/module/module_clock.h"
#include "emulator/core/packet_firmware.h"
#include "emulator/firmware/secure_session_firmware.h"

namespace azro::emulator {

class DriveFirmware final : public PacketFirmware {
 public:
  explicit DriveFirmware(DriveServices& services, ModuleClock& clock = SystemModuleClock());

  void PacketWritten(const Packet& packet) override { mSession.PacketWritten(packet); }
  Packet PacketToRead() override { return mSession.PacketToRead(); }
  // Unplugging also power-cycles the module.
  void Reset() override;

  SecureSessionFirmware& Session() { return mSession; }
  FingerprintModule& Module() { return mModule; }

 private:
  FingerprintModule mModule;
  SecureSessionFirmware mSession;
};

}  // namespace azro::emulator
