// A change the drive keeps is on the disk when the write returns: the new file's bytes, and the folder entry
// that its rename made. The program is linked with the system's fsync and rename wrapped, to see the order.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/core/state_store.h"
#include "temp_directory.h"

namespace {

std::vector<std::string> gCalls;  // "fsync <path>" and "rename <to>", in order

std::string PathOf(int fd) {
  char path[PATH_MAX];
  const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
  return length < 0 ? std::string() : std::string(path, static_cast<std::size_t>(length));
}

}  // namespace

extern "C" {
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);

int __wrap_fsync(int fd) {
  gCalls.push_back("fsync " + PathOf(fd));
  return __real_fsync(fd);
}

int __wrap_rename(const char* from, const char* to) {
  const int result = __real_rename(from, to);
  gCalls.push_back("rename " + std::string(to));
  return result;
}
}

namespace azro::emulator {
namespace {

TEST(DurableWriteTest, AChangeFlushesTheFolderAfterTheRename) {
  azro::testing::TempDirectory dir;
  char folder[PATH_MAX];
  ASSERT_NE(::realpath(dir.Path().c_str(), folder), nullptr);
  const std::string path = std::string(folder) + "/drive.state";
  StateStore store(path);
  store.Allow("secure.passphrase");
  const std::uint8_t value[] = {1, 2, 3};

  gCalls.clear();
  store.Set("secure.passphrase", value);

  ASSERT_EQ(gCalls.size(), 3u);
  EXPECT_TRUE(gCalls[0].starts_with("fsync " + path + ".tmp")) << gCalls[0];
  EXPECT_EQ(gCalls[1], "rename " + path);
  EXPECT_EQ(gCalls[2], "fsync " + std::string(folder));
}

}  // namespace
}  // namespace azro::emulator
