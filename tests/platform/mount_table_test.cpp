// The mount table: the system's, or one a test installs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "platform/mount_table.h"

namespace azro::platform::mounts {
namespace {

TEST(MountTableTest, InstalledTableIsReturnedUntilRemoved) {
  // An installed table replaces the system's; passing std::nullopt at 441 brings back the system
  // table, which lists /proc.
  InstallMountTable(std::vector<MountEntry>{{"/dev/azro0", "/media/X", 4096, 1000}});
  auto table = MountedFileSystems();
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].from, "/dev/azro0");
  EXPECT_EQ(table[0].on, "/media/X");
  // The size is checked as the product of block size and block count: 4096 × 1000 = 4,096,000.
  EXPECT_EQ(table[0].blockSize * table[0].blocks, 4096u * 1000u);
  InstallMountTable(std::nullopt);
  auto system = MountedFileSystems();
  EXPECT_TRUE(std::any_of(system.begin(), system.end(), [](const MountEntry& entry) { return entry.on == "/proc"; }));
}

TEST(MountTableTest, NamesAreUnescapedAndOnlyDeviceMountsAreSized) {
  char path[] = "/tmp/azro-mounts-XXXXXX";
  // mkstemp creates the file under a unique name; the descriptor is closed at once because only
  // the path is used afterwards.
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // Octal escapes follow the mount-table form: \040 is a space, \134 a backslash and \011 a tab.
  // "\9" is not octal and stays literal.
  std::ofstream(path) << "/dev/azro0s1 /media/user/MY\\040DISK vfat rw 0 0\n"
                         "/dev/azro0s2 /media/back\\134slash\\011tab vfat rw 0 0\n"
                         "proc /proc proc rw 0 0\n"
                         "/dev/sdz9 / ext4 rw 0 0\n"
                         "/dev/odd /media/not\\9octal vfat rw 0 0\n"
                         "malformed\n";
  auto table = ReadMountTableFile(path);
  std::remove(path);
  // Six lines give five entries, because the one-field "malformed" line is dropped.
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(table[0].from, "/dev/azro0s1");
  EXPECT_EQ(table[0].on, "/media/user/MY DISK");
  EXPECT_EQ(table[0].blocks, 0u);  // no such mount point here
  EXPECT_EQ(table[1].on, "/media/back\\slash\ttab");
  EXPECT_EQ(table[2].blockSize, 0u);  // not device-backed: never asked
  // "/" exists, so the device-backed root entry gets a nonzero size.
  EXPECT_GT(table[3].blockSize * table[3].blocks, 0u);
  EXPECT_EQ(table[4].on, "/media/not\\9octal");
}

}  // namespace
}  // namespace azro::platform::mounts
