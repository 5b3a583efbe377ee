#include "app/image_disk_tools.h"

#include "platform/data_disk_tools.h"

#include <QFile>

namespace disks = azro::platform::disks;

namespace {

// The tools say why they failed on the error stream; another attempt may do better.
DiskStepResult outcome(bool done) { return {done ? DiskStepResult::Done : DiskStepResult::Failed, QString()}; }

}  // namespace

DiskStepResult ImageDiskTools::createPartition() { return outcome(disks::CreatePartition(wholeDisk)); }

DiskStepResult ImageDiskTools::formatPartition(const QString& label) {
  return outcome(disks::FormatPartition(wholeDisk, label.toStdString()));
}

int ImageDiskTools::mountVolume() { return disks::MountVolume(wholeDisk); }

DiskStepResult ImageDiskTools::copyToVolumeRoot(const QString& source, const QString& name) {
  return outcome(disks::CopyToVolumeRoot(wholeDisk, QFile::encodeName(source).toStdString(), name.toStdString()));
}
