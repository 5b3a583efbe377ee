#include "platform/data_disk_tools.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/drive_host.h"
#include "platform/partition_table.h"
#include "platform/process.h"

namespace azro::platform::disks {
namespace {

using namespace std::chrono_literals;

// The tools reach the disk through the descriptor we opened, never through a name they parse: a
// record's path could hold characters that a tool reads as options or as its own syntax.
constexpr char kSharedPath[] = "/dev/fd/3";

// The data disk's image, opened for reading and writing; closed with the object.
class OpenedDisk {
 public:
  explicit OpenedDisk(const std::string& wholeDisk) {
    if (wholeDisk.empty()) return;
    for (const auto& record : CurrentDriveHost().PublishedDrives()) {
      if (record.media.empty() || record.media.front() != wholeDisk) continue;
      const std::string& image = record.dataImagePath;
      if (image.empty() || image.front() != '/') return;
      mFd = ::open(image.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
      struct stat info {};
      if (mFd >= 0 && (::fstat(mFd, &info) != 0 || !S_ISREG(info.st_mode))) Close();
      if (mFd >= 0) mBytes = static_cast<std::uint64_t>(info.st_size);
      return;
    }
  }
  ~OpenedDisk() { Close(); }
  OpenedDisk(const OpenedDisk&) = delete;
  OpenedDisk& operator=(const OpenedDisk&) = delete;

  bool Valid() const { return mFd >= 0; }
  std::uint64_t Bytes() const { return mBytes; }

  // Runs the tool with the disk as /dev/fd/3, ended when still running at its limit; what a failing
  // tool said goes to the error stream.
  process::Outcome Run(const std::vector<std::string>& arguments, std::chrono::milliseconds limit,
                       std::string input = {}) const {
    process::Outcome outcome = process::Run({arguments, limit, std::move(input), mFd});
    if (!outcome.Succeeded()) std::fprintf(stderr, "%s: %s\n", arguments.front().c_str(), outcome.output.c_str());
    return outcome;
  }

  std::optional<PartitionEntry> FirstPartition() const {
    std::array<std::uint8_t, kSectorBytes> sector{};
    if (::pread(mFd, sector.data(), sector.size(), 0) != static_cast<ssize_t>(sector.size())) return std::nullopt;
    const auto partitions = ReadDosPartitions(sector);
    if (!partitions || partitions->empty()) return std::nullopt;
    const PartitionEntry first = partitions->front();
    const std::uint64_t end = (static_cast<std::uint64_t>(first.firstSector) + first.sectorCount) * kSectorBytes;
    if (first.firstSector == 0 || end > mBytes) return std::nullopt;
    return first;
  }

 private:
  void Close() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
  }

  int mFd = -1;
  std::uint64_t mBytes = 0;
};

// mtools' name of the volume in the first partition: the disk and the partition's byte offset.
std::string VolumeDrive(const PartitionEntry& partition) {
  return std::string(kSharedPath) + "@@" + std::to_string(std::uint64_t{partition.firstSector} * kSectorBytes);
}

}  // namespace

bool CreatePartition(const std::string& wholeDisk) {
  OpenedDisk disk(wholeDisk);
  // Type c: FAT32 with LBA addressing; sfdisk aligns the start and takes the rest of the disk.
  // A minute: writing a label takes sfdisk under a second.
  return disk.Valid() &&
         disk.Run({"sfdisk", "--no-reread", "--no-tell-kernel", "--quiet", kSharedPath}, 1min, "label: dos\ntype=c\n")
             .Succeeded();
}

bool FormatPartition(const std::string& wholeDisk, const std::string& label) {
  OpenedDisk disk(wholeDisk);
  if (!disk.Valid()) return false;
  const auto partition = disk.FirstPartition();
  if (!partition) return false;
  const std::string start = std::to_string(partition->firstSector);
  // mkfs.fat counts the size in blocks of 1024 bytes.
  const std::string blocks = std::to_string(partition->sectorCount / 2);
  // Three minutes: the largest image (2 TiB) has FATs of half a GiB to write, a few seconds' work.
  return disk.Run({"mkfs.fat", "-F", "32", "-n", label, "-h", start, "--offset", start, kSharedPath, blocks}, 3min)
      .Succeeded();
}

int MountVolume(const std::string& wholeDisk) {
  OpenedDisk disk(wholeDisk);
  if (!disk.Valid()) return -1;
  const auto partition = disk.FirstPartition();
  if (!partition) return -1;
  // A minute: minfo reads the boot sector, under a second.
  const process::Outcome outcome = disk.Run({"minfo", "-i", VolumeDrive(*partition), "::"}, 1min);
  return outcome.ran ? outcome.exitStatus : -1;
}

bool CopyToVolumeRoot(const std::string& wholeDisk, const std::string& source, const std::string& name) {
  OpenedDisk disk(wholeDisk);
  if (!disk.Valid() || name.empty() || name.find('/') != std::string::npos) return false;
  const auto partition = disk.FirstPartition();
  if (!partition) return false;
  // -o replaces a file of that name; "--" keeps a source path that starts with '-' a path. A minute:
  // copying an icon takes mcopy under a second.
  return disk.Run({"mcopy", "-o", "-i", VolumeDrive(*partition), "--", source, "::/" + name}, 1min).Succeeded();
}

std::string SystemDiskPath(const std::string& wholeDisk) {
  if (wholeDisk.empty()) return {};
  for (const auto& record : CurrentDriveHost().PublishedDrives()) {
    if (!record.genericNode.empty() && !record.media.empty() && record.media.front() == wholeDisk) {
      return "/dev/" + wholeDisk;
    }
  }
  return {};
}

}  // namespace azro::platform::disks
