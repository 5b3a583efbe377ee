// The drive's secure packet opener, and the firmware behind it: any packet written to the packet sector is
// refused or acted on, without reading or writing outside it.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "emulator/firmware/secure_packet_codec.h"
#include "emulator/firmware/secure_session_firmware.h"
#include "emulator/core/state_store.h"

namespace {

using namespace azro::emulator;

class MemoryOnlyDrive final : public DriveServices {
 public:
  StateStore& State() override { return state; }
  void Unlock() override {}
  StateStore state{""};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Packet packet{};
  std::copy_n(data + 1, std::min<std::size_t>(size - 1, packet.size()), packet.begin());
  secure::ChannelKeys keys;
  keys.mac = {0x4D, 0x41, 0x43};
  if ((data[0] & 1) != 0) keys.enc = secure::Key{0x45, 0x4E, 0x43};
  secure::Open(packet, keys, secure::Chain{});

  static MemoryOnlyDrive drive;
  static SecureSessionFirmware firmware(drive);
  firmware.PacketWritten(packet);
  firmware.PacketToRead();
  return 0;
}
