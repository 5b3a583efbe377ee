/*
 * Reads the mount table. The first two fields of each line are unescaped, and statvfs sizes are
 * added for device-backed entries. A table installed by tests replaces the file entirely and is
 * returned as a copy on each call.
 */
#include "platform/mount_table.h"

#include <fstream>
#include <sstream>
#include <sys/statvfs.h>

namespace azro::platform::mounts {
namespace {

// nullopt means /proc/self/mounts is read.
std::optional<std::vector<MountEntry>> gInstalledTable;

// /proc/self/mounts writes blanks, tabs, newlines and backslashes in names as \ooo octal escapes.
std::string Unescape(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Example: "a\040b" has its backslash at 1 with octal digits "040", giving a space. i then
    // skips the digits, so the result is "a b".
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        text.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
        i += 3;
        continue;
      }
    }
    text.push_back(field[i]);
  }
  return text;
}

}  // namespace

std::vector<MountEntry> ReadMountTableFile(const std::string& path) {
  std::vector<MountEntry> table;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string from, on;
    // Lines with fewer than two fields are skipped; the type and options fields are never read.
    if (!(fields >> from >> on)) continue;
    MountEntry entry{Unescape(from), Unescape(on), 0, 0};
    // Only device-backed file systems are asked for their size: a network mount could block.
    struct statvfs info {};
    // Entries such as "proc" or "server:/share" keep sizes of 0, as does any mount point where
    // statvfs fails.
    if (entry.from.starts_with('/') && ::statvfs(entry.on.c_str(), &info) == 0) {
      entry.blockSize = info.f_frsize;
      entry.blocks = info.f_blocks;
    }
    table.push_back(std::move(entry));
  }
  return table;
}

std::vector<MountEntry> MountedFileSystems() {
  if (gInstalledTable) return *gInstalledTable;
  return ReadMountTableFile("/proc/self/mounts");
}

void InstallMountTable(std::optional<std::vector<MountEntry>> table) { gInstalledTable = std::move(table); }

}  // namespace azro::platform::mounts
