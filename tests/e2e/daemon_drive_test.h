// Base of the end-to-end tests: one drive served by the software-drive daemon on files of the test's own,
// found through the registry directory as in production. Checks that every handle and connection is given back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "daemon_process.h"
#include "platform/drive_host.h"
#include "platform/registry.h"
#include "platform/user_client.h"
#include "temp_directory.h"

namespace azro::testing {

class DaemonDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(directory.Path().empty());
    platform::InstallDriveHost(nullptr);
    registry = directory.Path() + "/registry";
    ::setenv("AZRO_DRIVE_REGISTRY", registry.c_str(), 1);
  }

  void TearDown() override {
    if (daemon) {
      EXPECT_EQ(daemon->Stop(), 0);
    }
    ::unsetenv("AZRO_DRIVE_REGISTRY");
    EXPECT_EQ(platform::registry::LiveHandles(), 0u);
    EXPECT_EQ(platform::user_client::OpenConnections(), 0u);
  }

  // Plugs in the drive "e2e" with the given state file and further daemon options.
  void PlugIn(const std::string& statePath, const std::vector<std::string>& options = {}) {
    std::vector<std::string> arguments{
        "--registry",    registry,  "--socket-dir", directory.Path(), "--drive",
        "e2e",           "--state", statePath,      "--data-image",   directory.Path() + "/data.img",
        "--data-blocks", "2048"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    daemon = std::make_unique<DaemonProcess>(AZRO_DRIVE_EMULATOR, arguments);
    ASSERT_EQ(daemon->FirstLine(), "ready\n") << "the daemon did not report ready";
  }

  // Unplugs the drive: the daemon stops and withdraws its record.
  void Unplug() {
    ASSERT_EQ(daemon->Stop(), 0);
    daemon.reset();
  }

  TempDirectory directory;
  std::string registry;
  std::unique_ptr<DaemonProcess> daemon;
};

}  // namespace azro::testing
