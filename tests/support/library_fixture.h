// Base fixture of the library's tests: a loopback host with its drives, an empty mount table, and the
// check that every registry handle and every connection the test took was given back exactly once.
#pragma once

#include <gtest/gtest.h>

#include "loopback_host.h"
#include "platform/mount_table.h"
#include "platform/registry.h"
#include "platform/user_client.h"

namespace azro::testing {

class LibraryTest : public ::testing::Test {
 protected:
  LibraryTest() : mStrayReleasesBefore(platform::registry::StrayReleases()) {
    platform::mounts::InstallMountTable(std::vector<platform::mounts::MountEntry>{});
  }

  // Runs after the derived fixture's members are gone, so their references are given back by then.
  ~LibraryTest() override {
    EXPECT_EQ(platform::registry::LiveHandles(), 0u) << "registry handles left unreleased";
    EXPECT_EQ(platform::registry::StrayReleases() - mStrayReleasesBefore, expectedStrayReleases)
        << "registry handles released twice";
    EXPECT_EQ(platform::user_client::OpenConnections(), 0u) << "user-client connections left open";
    platform::mounts::InstallMountTable(std::nullopt);
  }

  LoopbackHost host;
  std::size_t expectedStrayReleases = 0;  // a test that releases a dead handle on purpose says so

 private:
  std::size_t mStrayReleasesBefore;
};

}  // namespace azro::testing
