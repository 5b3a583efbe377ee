// A software drive with the secure-session firmware, reached by the library through the SCSI path, and
// a view of the packets the library wrote to its packet sector.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "cObjectArray.h"
#include "device/cAZRODevice.h"
#include "library_fixture.h"
#include "emulator/firmware/secure_session_firmware.h"
#include "emulator/core/state_store.h"

namespace azro::testing {

using SectorBytes = std::array<std::uint8_t, 512>;

class DriveSessionTest : public LibraryTest {
 protected:
  DriveSessionTest() {
    mStateDir =
        std::filesystem::temp_directory_path() / ("azro-crypto-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(mStateDir);
    std::filesystem::create_directories(mStateDir);
    emulator::DriveOptions options;
    options.statePath = StatePath();
    options.makeFirmware = [this](emulator::DriveServices& services) {
      auto made = std::make_unique<emulator::SecureSessionFirmware>(services);
      firmware = made.get();
      return made;
    };
    emulated = &host.AddDrive(options);
    EXPECT_TRUE(cAZRODevice::Enumerate(&drives));
    drive = dynamic_cast<cAZRODevice*>(drives.GetAt(0));
  }

  ~DriveSessionTest() override { std::filesystem::remove_all(mStateDir); }

  void SetUp() override { ASSERT_NE(drive, nullptr); }

  std::string StatePath() const { return (mStateDir / "drive.state").string(); }

  // What the drive keeps under a key of its memory, read from its state file.
  std::optional<std::vector<std::uint8_t>> Stored(const char* key) const {
    return emulator::StateStore(StatePath()).Get(key);
  }

  // What the secure firmware of a drive fresh from the factory keeps under a key.
  static std::optional<std::vector<std::uint8_t>> FactoryValue(const char* key) {
    class BlankDrive final : public emulator::DriveServices {
     public:
      emulator::StateStore& State() override { return state; }
      void Unlock() override {}
      emulator::StateStore state{""};
    } blank;
    emulator::SecureSessionFirmware firmware(blank);
    return blank.state.Get(key);
  }

  // The packets written to sector 2 since the last ClearCalls, in order.
  std::vector<SectorBytes> WrittenPackets() const {
    std::vector<SectorBytes> packets;
    for (const auto& recorded : host.Calls()) {
      const auto& payload = recorded.call.payload;
      if (recorded.call.selector != wire::Selector::Command || payload.size() != wire::kKernelRequestSize + 512 ||
          payload[0] != 0xDA) {
        continue;
      }
      SectorBytes packet{};
      std::copy(payload.end() - 512, payload.end(), packet.begin());
      packets.push_back(packet);
    }
    return packets;
  }

  cObjectArray drives;
  cAZRODevice* drive = nullptr;
  emulator::EmulatedDrive* emulated = nullptr;
  emulator::SecureSessionFirmware* firmware = nullptr;

 private:
  std::filesystem::path mStateDir;
};

}  // namespace azro::testing
