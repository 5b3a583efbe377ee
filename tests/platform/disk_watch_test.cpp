// Being told of data disks from what the drive host publishes: in-process drives, and record files
// in a watched registry directory.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "emulator/drive/emulated_drive.h"
#include "loopback_host.h"
#include "platform/disk_watch.h"
#include "platform/registry_directory_host.h"
#include "temp_directory.h"

namespace azro::testing {
namespace {

namespace disks = platform::disks;
using Kind = disks::DiskEvent::Kind;

// Far longer than anything here takes: a change is there at once, and no change returns at once.
constexpr std::uint32_t kGenerousMs = 10000;

// The callback is handed a shared counter, so the test and the callback see the same value;
// setting it and then calling NotifyChange moves the published record through the three states
// named below.
TEST(DiskWatchTest, DataDisksAppearAndAreEjected) {
  LoopbackHost host;
  auto shown = std::make_shared<std::atomic<int>>(0);  // 0 locked, 1 data disk with a partition, 2 gone
  // At 0 the callback leaves the record untouched, so whatever media the host lists by default
  // form the first view, and the Wait(0) below expects that view to yield no events.
  host.AddDrive({}, [shown](wire::RegistryRecord& record) {
    if (*shown == 1) {
      record.media = {"azro1", "azro1s1"};
      record.dataImagePath = "/images/one.img";
    }
    // Ejection is modelled by emptying the media list alone; dataImagePath keeps the value set in
    // state 1.
    if (*shown == 2) record.media.clear();
  });
  // The watch starts after the drive is added, so the drive's state at start is the baseline
  // rather than news.
  auto watch = disks::DiskWatch::Start();
  ASSERT_TRUE(watch);
  EXPECT_TRUE(watch->Wait(0).empty()) << "the configuration disk is no data disk";

  *shown = 1;
  host.NotifyChange();
  const std::vector<disks::DiskEvent> appeared = {{Kind::Appeared, "azro1", true}, {Kind::Appeared, "azro1s1", false}};
  // Both media come back in one Wait, in the order of the media list; the third field is true for
  // azro1 and false for its partition azro1s1.
  EXPECT_EQ(watch->Wait(kGenerousMs), appeared);
  // An immediate Wait(0) that returns nothing shows the batch is reported once, not repeated.
  EXPECT_TRUE(watch->Wait(0).empty());

  *shown = 2;
  host.NotifyChange();
  const std::vector<disks::DiskEvent> ejected = {{Kind::Ejected, "azro1", true}, {Kind::Ejected, "azro1s1", false}};
  // Ejection reports the same two media in the same order as their appearance.
  EXPECT_EQ(watch->Wait(kGenerousMs), ejected);
}

TEST(DiskWatchTest, RecordsInTheRegistryDirectory) {
  TempDirectory dir;
  // The old value is copied into a string before setenv runs, so it can still be restored at the
  // end.
  const char* saved = std::getenv("AZRO_DRIVE_REGISTRY");
  const std::string previous = saved != nullptr ? saved : "";
  ::setenv("AZRO_DRIVE_REGISTRY", dir.Path().c_str(), 1);
  platform::RegistryDirectoryHost host;
  // From here until InstallDriveHost(nullptr) below, this directory-backed host is the one that
  // DiskWatch::Start reads.
  platform::InstallDriveHost(&host);

  auto watch = disks::DiskWatch::Start();
  ASSERT_TRUE(watch);
  wire::RegistryRecord record;
  record.serviceClass = "com_Velmo_ScsiType00";
  record.socketPath = "/tmp/unused.sock";
  record.media = {"azro3"};
  record.dataImagePath = "/images/three.img";
  // Published as the daemon does: written aside, then renamed into place.
  std::ofstream(dir.File("left.drive.tmp123456")) << wire::FormatRecord(record);
  std::filesystem::rename(dir.File("left.drive.tmp123456"), dir.File("left.drive"));
  EXPECT_EQ(watch->Wait(kGenerousMs), (std::vector<disks::DiskEvent>{{Kind::Appeared, "azro3", true}}));
  // Deleting the record file ejects every medium it listed, here just azro3.
  std::filesystem::remove(dir.File("left.drive"));
  EXPECT_EQ(watch->Wait(kGenerousMs), (std::vector<disks::DiskEvent>{{Kind::Ejected, "azro3", true}}));

  // The default host is restored before the environment, so the Start call below runs without the
  // directory host.
  platform::InstallDriveHost(nullptr);
  if (saved != nullptr)
    ::setenv("AZRO_DRIVE_REGISTRY", previous.c_str(), 1);
  else
    ::unsetenv("AZRO_DRIVE_REGISTRY");
  ::setenv("AZRO_DRIVE_SOURCE", "software", 1);
  EXPECT_FALSE(disks::DiskWatch::Start()) << "no directory named: nothing to watch";
  ::unsetenv("AZRO_DRIVE_SOURCE");
}

// A medium belongs to a whole disk when the names are equal, or when the whole name is followed by
// "s" and at least one digit: "azro1s12" belongs to "azro1", while "azro10", "azro1s" and
// "azro1sx" do not. An empty whole-disk name matches nothing, not even an empty medium.
TEST(DiskWatchTest, MediaBelongToTheirWholeDiskByExactName) {
  struct Case {
    const char* medium;
    const char* wholeDisk;
    bool belongs;
  };
  const Case cases[] = {{"azro1", "azro1", true},     {"azro1s1", "azro1", true},
                        {"azro1s12", "azro1", true},  {"azro10", "azro1", false},
                        {"azro10s1", "azro1", false}, {"azro1s", "azro1", false},
                        {"azro1sx", "azro1", false},  {"azro", "azro1", false},
                        {"azro1", "", false},         {"", "", false}};
  for (const auto& c : cases) {
    // The message names the pair, so a failing case can be told apart from the others in the loop.
    EXPECT_EQ(disks::BelongsToDisk(c.medium, c.wholeDisk), c.belongs) << c.medium << " of " << c.wholeDisk;
  }
}

}  // namespace
}  // namespace azro::testing
