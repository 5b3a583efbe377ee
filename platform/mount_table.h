// The system's table of mounted file systems.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace azro::platform::mounts {

struct MountEntry {
  std::string from;             // what is mounted, e.g. "/dev/sdb1"
  std::string on;               // where it is mounted
  std::uint64_t blockSize = 0;  // file-system block size
  std::uint64_t blocks = 0;     // total blocks of that size
};

// The mounted file systems now: /proc/self/mounts with the sizes of statvfs, or the installed table.
std::vector<MountEntry> MountedFileSystems();
// Reads a table in the format of /proc/self/mounts; sizes come from statvfs of device-backed mount points.
std::vector<MountEntry> ReadMountTableFile(const std::string& path);
// Tests install a table of their own; nullopt returns to the system's table.
void InstallMountTable(std::optional<std::vector<MountEntry>> table);

}  // namespace azro::platform::mounts
