// Base fixture of the tests of physical drives (each makes its umockdev test bed, which the library
// reads through its physical source): the check that every registry handle and connection the test
// took was given back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cObjectArray.h"
#include "device/cDiskDevice.h"
#include "device/cDiskDeviceInfo.h"
#include "physical_test_bed.h"
#include "platform/registry.h"
#include "platform/user_client.h"

namespace azro::testing {

class PhysicalDriveTest : public ::testing::Test {
 protected:
  // Runs after the derived fixture's members are gone, so their references are given back by then.
  ~PhysicalDriveTest() override {
    EXPECT_EQ(platform::registry::LiveHandles(), 0u) << "registry handles left unreleased";
    EXPECT_EQ(platform::user_client::OpenConnections(), 0u) << "user-client connections left open";
  }

  // A software drive small enough to keep its data disk in memory.
  static emulator::DriveOptions SmallDrive() {
    emulator::DriveOptions options;
    options.dataBlocks = 2048;
    return options;
  }

  // The serial numbers of the drives the library enumerates, in order.
  static std::vector<std::string> EnumeratedSerials() {
    std::vector<std::string> serials;
    cObjectArray disks;
    if (!cDiskDevice::Enumerate(&disks)) return serials;
    for (std::uint32_t i = 0; disks.GetAt(i) != nullptr; ++i) {
      serials.push_back(dynamic_cast<cDiskDeviceInfo*>(disks.GetAt(i))->mSerial);
    }
    return serials;
  }
};

}  // namespace azro::testing
