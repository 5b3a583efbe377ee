// The library's module channel over a whole software drive: SCSI, secure session and the drive's
// fingerprint module, every module request the drive received recorded.
#pragma once

#include <azro/factory_pass_phrase.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "device/PTSession.h"
#include "device/cFMAZROComm.h"
#include "device/port_table.h"
#include "cObjectArray.h"
#include "device/cAZRODevice.h"
#include "emulator/drive/drive_firmware.h"
#include "fake_clock.h"
#include "library_fixture.h"

namespace azro::testing::fingerprint {

struct ModuleRequest {
  std::uint16_t code;
  std::uint16_t size;
};

class DriveModuleTest : public azro::testing::LibraryTest {
 protected:
  DriveModuleTest() {
    azro::emulator::DriveOptions options;
    options.makeFirmware = [this](azro::emulator::DriveServices& services) {
      auto made = std::make_unique<azro::emulator::DriveFirmware>(services, clock);
      firmware = made.get();
      firmware->Session().SetModuleRequestHandler(
          [this](std::span<const std::uint8_t> request) -> std::optional<std::vector<std::uint8_t>> {
            requests.push_back({static_cast<std::uint16_t>(request[0] | (request[1] << 8)),
                                static_cast<std::uint16_t>(request[2] | (request[3] << 8))});
            // The message's own length must have carried exactly the request.
            EXPECT_EQ(request.size(), 4u + requests.back().size);
            if (onRequest) onRequest(requests.size());
            return firmware->Module().Handle(request);
          });
      return made;
    };
    host.AddDrive(options);
    EXPECT_TRUE(cAZRODevice::Enumerate(&drives));
    drive = dynamic_cast<cAZRODevice*>(drives.GetAt(0));
  }

  void SetUp() override {
    ASSERT_NE(drive, nullptr);
    ASSERT_TRUE(drive->Authenticate(azro::settings::kFactoryPassPhrase));
  }
  void TearDown() override {
    if (session != nullptr) PTClose(session);
  }

  azro::emulator::FingerprintModule& Module() { return firmware->Module(); }
  std::size_t CountOf(std::uint16_t code) const {
    std::size_t count = 0;
    for (const ModuleRequest& r : requests) count += r.code == code;
    return count;
  }
  // Attaches the channel and opens a PT session over it.
  void OpenSession() {
    ASSERT_TRUE(comm.Attach(&drive->mCrypto));
    azro::device::port_table::Fill<&CommOf>(table, &comm);
    ASSERT_EQ(PTOpen(nullptr, &table, &session), 0);
  }

  static cFMComm& CommOf(PTLinkCallbacks* t) { return *static_cast<cFMAZROComm*>(t->owner); }

  FakeClock clock;
  cObjectArray drives;
  cAZRODevice* drive = nullptr;
  azro::emulator::DriveFirmware* firmware = nullptr;
  std::vector<ModuleRequest> requests;
  // Called with the number of requests so far, before the module answers the latest.
  std::function<void(std::size_t)> onRequest;
  cFMAZROComm comm;
  PTLinkCallbacks table{};
  PTSession* session = nullptr;
};

}  // namespace azro::testing::fingerprint
