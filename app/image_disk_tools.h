// The software drive's data disk, an image file, worked on by the system's own tools (platform/).
#pragma once

#include "app/disk_tools.h"

class ImageDiskTools final : public DiskTools {
 public:
  explicit ImageDiskTools(std::string wholeDisk) : wholeDisk(std::move(wholeDisk)) {}

  DiskStepResult createPartition() override;
  DiskStepResult formatPartition(const QString& label) override;
  int mountVolume() override;
  DiskStepResult copyToVolumeRoot(const QString& source, const QString& name) override;

 private:
  const std::string wholeDisk;
};
