// Partitioning, formatting and filling the data disk that a drive presents, named by its whole-disk
// BSD name, with Linux's own tools run as processes (util-linux sfdisk, dosfstools mkfs.fat, mtools).
// The software drive's data disk is its image file: the tools work on it for real, and its volume is
// reached through mtools instead of a kernel mount. Only a disk the host presents as a drive's data
// disk is ever touched; any other name fails. Each tool has a time limit far beyond a healthy run
// (beside its call): one still running then is ended, and the step fails.
#pragma once

#include <string>

namespace azro::platform::disks {

// One DOS partition of type FAT32 (LBA) over the whole disk, in a new MBR label.
bool CreatePartition(const std::string& wholeDisk);
// A FAT32 file system with that volume label in the disk's first partition.
bool FormatPartition(const std::string& wholeDisk, const std::string& label);
// Makes the first partition's volume reachable: 0, or the failing tool's status (-1 when it could
// not be asked at all).
int MountVolume(const std::string& wholeDisk);
// Copies the file into the root of the first partition's volume under the name, replacing one there.
bool CopyToVolumeRoot(const std::string& wholeDisk, const std::string& source, const std::string& name);

// The device path of a whole disk that the system itself presents (a physical drive's, e.g.
// "/dev/sdb"); empty for an image disk or a name no drive presents. The tools above do not work on
// such a disk: the system's disk service (udisks2) does.
std::string SystemDiskPath(const std::string& wholeDisk);

}  // namespace azro::platform::disks
