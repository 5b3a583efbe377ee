/*
 * Puts the fingerprint module behind the secure session: module requests the session carries reach
 * the module's Handle, and Reset clears the session before power-cycling the module.
 */
#include "emulator/drive/drive_firmware.h"

namespace azro::emulator {

DriveFirmware::DriveFirmware(DriveServices& services, ModuleClock& clock)
    : mModule(services.State(), clock), mSession(services) {
  mSession.SetModuleRequestHandler(
      [this](std::span<const std::uint8_t> request) -> std::optional<std::vector<std::uint8_t>> {
        return mModule.Handle(request);
      });
}

void DriveFirmware::Reset() {
  mSession.Reset();
  mModule.PowerCycle();
}

}  // namespace azro::emulator
