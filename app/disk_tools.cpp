/*
 * Chooses the tools by whether the platform finds a system disk path for the whole disk: the disk
 * service's tools for it, the image tools otherwise.
 */
#include "app/disk_tools.h"

#include "app/image_disk_tools.h"
#include "app/udisks_disk_tools.h"

#include "platform/data_disk_tools.h"

std::unique_ptr<DiskTools> diskToolsFor(const std::string& wholeDisk) {
  const std::string systemDisk = azro::platform::disks::SystemDiskPath(wholeDisk);
  if (!systemDisk.empty()) return std::make_unique<UDisksDiskTools>(QString::fromStdString(systemDisk));
  return std::make_unique<ImageDiskTools>(wholeDisk);
}
