// News of a physical drive's data disk from udev, and the choice of the drives the library reads
// (software, physical or both), with the disk news of both read together.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "physical_fixture.h"
#include "platform/disk_watch.h"
#include "platform/drive_host.h"
#include "wire/registry_record.h"
#include "temp_directory.h"

namespace azro::testing {
namespace {

namespace disks = platform::disks;
using Kind = disks::DiskEvent::Kind;
using Events = std::vector<disks::DiskEvent>;

// Far longer than anything here takes: a change is there at once.
constexpr std::uint32_t kGenerousMs = 10000;

// Sets an environment variable for the object's lifetime, or unsets it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : mName(name) {
    if (const char* old = std::getenv(name)) mOld = old;
    Set(value);
  }
  ~ScopedVariable() { Set(mOld); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(mName, value->c_str(), 1);
    } else {
      ::unsetenv(mName);
    }
  }
  const char* mName;
  std::optional<std::string> mOld;
};

// Publishes a software drive's record in the directory, as the daemon does.
void Publish(const TempDirectory& directory, const std::string& serial, const std::string& medium,
             const std::string& dataImage = {}) {
  wire::RegistryRecord record;
  record.serviceClass = "com_Velmo_ScsiType00";
  record.socketPath = directory.File(serial + ".sock");  // nothing listens: the drive cannot be reached
  record.usbSerial = serial;
  record.media = {medium};
  record.dataImagePath = dataImage;
  const std::string temporary = directory.File(serial + ".drive.tmp000000");
  std::ofstream(temporary) << wire::FormatRecord(record);
  std::filesystem::rename(temporary, directory.File(serial + ".drive"));
}

using PhysicalDiskEventsTest = PhysicalDriveTest;

TEST_F(PhysicalDiskEventsTest, OurWholeDisksAppearAndGoPartitionsAndOtherDisksAreNoNews) {
  PhysicalTestBed bed;
  PhysicalDriveLook partitioned;
  partitioned.partitions = 1;
  PhysicalTestBed::Drive& drive = bed.AddDrive(partitioned, SmallDrive());
  PhysicalDriveLook foreign;
  foreign.vendor = "Other   ";
  PhysicalTestBed::Drive& other = bed.AddDrive(foreign, SmallDrive());
  auto watch = disks::DiskWatch::Start();
  ASSERT_TRUE(watch);
  EXPECT_TRUE(watch->Wait(0).empty()) << "the disk there at the start is no news";

  // New media in the same disk, as after unlocking.
  bed.Uevent(drive.diskPath, "change");
  EXPECT_EQ(watch->Wait(kGenerousMs), (Events{{Kind::Appeared, "sdb", true}}));

  // Another drive's disk changing, and partitions coming and going, say nothing.
  bed.Uevent(other.diskPath, "change");
  const std::string partition = drive.diskPath + "/sdb1";
  bed.Uevent(partition, "change");
  bed.Remove(partition);
  bed.Remove(other.diskPath);
  EXPECT_TRUE(watch->Wait(kGenerousMs).empty());

  // The drive presenting its data disk as a new disk, then the drive going: the old disk is ejected
  // before the new one appears, and the new one is ejected when it goes.
  const std::string oldDisk = drive.diskPath;
  const std::string newDisk = bed.AddDisk(drive, 4096);
  bed.Remove(oldDisk);
  EXPECT_EQ(watch->Wait(kGenerousMs), (Events{{Kind::Ejected, "sdb", true}, {Kind::Appeared, newDisk, true}}));
  bed.Unplug(drive);
  EXPECT_EQ(watch->Wait(kGenerousMs), (Events{{Kind::Ejected, newDisk, true}}));
}

TEST_F(PhysicalDiskEventsTest, TheSourceDecidesWhichDrivesAreRead) {
  TempDirectory directory;
  PhysicalTestBed bed;  // reads the physical drives while it lives; each case sets the source itself
  PhysicalDriveLook look;
  look.serial = "PHYSICAL1";
  bed.AddDrive(look, SmallDrive());
  Publish(directory, "SOFTWARE1", "azro0");

  struct Case {
    std::optional<std::string> source;
    bool registryNamed;
    std::vector<std::string> published;  // serials, in order
  };
  const Case cases[] = {
      {std::nullopt, false, {"PHYSICAL1"}},
      {std::nullopt, true, {"SOFTWARE1"}},
      {"", true, {"SOFTWARE1"}},
      {"software", true, {"SOFTWARE1"}},
      {"software", false, {}},
      {"physical", true, {"PHYSICAL1"}},
      {"both", true, {"SOFTWARE1", "PHYSICAL1"}},
      {"both", false, {"PHYSICAL1"}},
      {"Physical", true, {}},
      {"udev", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.value_or("(unset)") + (c.registryNamed ? ", registry named" : ""));
    ScopedVariable source("AZRO_DRIVE_SOURCE", c.source);
    ScopedVariable registry("AZRO_DRIVE_REGISTRY",
                            c.registryNamed ? std::optional<std::string>(directory.Path()) : std::nullopt);
    std::vector<std::string> published;
    for (const auto& record : platform::CurrentDriveHost().PublishedDrives()) published.push_back(record.usbSerial);
    EXPECT_EQ(published, c.published);
  }
}

TEST_F(PhysicalDiskEventsTest, BothSourcesAreReadAndWatchedTogether) {
  TempDirectory directory;
  PhysicalTestBed bed;
  PhysicalDriveLook look;
  look.serial = "PHYSICAL1";
  PhysicalTestBed::Drive& drive = bed.AddDrive(look, SmallDrive());
  Publish(directory, "SOFTWARE1", "azro0");
  ScopedVariable source("AZRO_DRIVE_SOURCE", "both");
  ScopedVariable registry("AZRO_DRIVE_REGISTRY", directory.Path());

  // The software drive's record names a socket nobody serves: only the physical drive answers.
  EXPECT_EQ(EnumeratedSerials(), std::vector<std::string>{"PHYSICAL1"});

  auto watch = disks::DiskWatch::Start();
  ASSERT_TRUE(watch);
  Publish(directory, "SOFTWARE1", "azro1", "/images/software.img");
  bed.Uevent(drive.diskPath, "change");
  Events events;
  for (int i = 0; i < 2 && events.size() < 2; ++i) {
    const Events more = watch->Wait(kGenerousMs);
    events.insert(events.end(), more.begin(), more.end());
  }
  EXPECT_EQ(events, (Events{{Kind::Appeared, "azro1", true}, {Kind::Appeared, "sdb", true}}));
}

}  // namespace
}  // namespace azro::testing
