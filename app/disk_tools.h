// What formatting does to the data disk a drive presents once unlocked: one DOS partition, a FAT32
// file system, the volume made reachable, a file put in its root. The software drive's disk is an
// image file worked on by the system's tools; a physical drive's disk is worked on by the system's disk
// service (udisks2), which decides with polkit who may, so that the tool never runs as root.
#pragma once

#include <QString>
#include <memory>
#include <string>

// The outcome of one step. A failed step may work when tried again; a refused one will not (not
// authorised, the disk or the service gone). The reason is for the user, empty when there is none.
struct DiskStepResult {
  enum Outcome { Done, Failed, Refused };
  Outcome outcome = Failed;
  QString reason;
};

class DiskTools {
 public:
  virtual ~DiskTools() = default;

  // A new DOS partition table holding one FAT32 (LBA) partition over the rest of the disk.
  virtual DiskStepResult createPartition() = 0;
  // A FAT32 file system with that volume label in the first partition.
  virtual DiskStepResult formatPartition(const QString& label) = 0;
  // Makes the first partition's volume reachable; 0, or a failure's status number for the trace.
  virtual int mountVolume() = 0;
  // Copies the file into the volume's root under that name, replacing one there.
  virtual DiskStepResult copyToVolumeRoot(const QString& source, const QString& name) = 0;
};

// The tools for the whole disk of that name: the disk service's for a disk the system presents, the
// image tools otherwise.
std::unique_ptr<DiskTools> diskToolsFor(const std::string& wholeDisk);
