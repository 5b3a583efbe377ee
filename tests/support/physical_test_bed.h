// Physical drives for tests, as close as this machine gets to one: a umockdev test bed with, per drive,
// the USB device, the SCSI host, target and device carrying the drive's INQUIRY fields, its SCSI generic
// node and its block disk. SG_IO on the node is answered by a software drive in this process. The
// library reads them through its physical source (AZRO_DRIVE_SOURCE=physical) for the bed's lifetime.
// The test program must run under umockdev's preload library (umockdev-wrapper).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/drive/emulated_drive.h"

namespace azro::testing {

// What sysfs shows of one drive; the defaults are a drive as it comes. nullopt: no such attribute.
struct PhysicalDriveLook {
  std::optional<std::string> serial = "AZ0000000001";  // of the USB device
  std::optional<std::string> vendor = "Velmo   ";      // INQUIRY fields, blank-padded as sysfs shows them
  std::optional<std::string> model = "AZRO crypt drive";
  bool genericNode = true;  // the SCSI generic driver made a node for it
  int partitions = 0;       // partitions of the disk it presents
};

// What the node does to commands instead of handing them on untouched; the default does nothing.
struct GenericNodeFault {
  int ioctlErrno = 0;         // SG_IO fails with this error number; the drive sees nothing
  unsigned hostStatus = 0;    // reported after the drive answered
  unsigned driverStatus = 0;  // reported after the drive answered (low half: driver byte)
  std::uint32_t shortBy = 0;  // bytes of a read reported as not transferred
};

class PhysicalTestBed {
 public:
  struct Drive {
    std::string scsiPath;  // sysfs paths
    std::string genericPath;
    std::string diskPath;
    std::string genericNode;  // e.g. "/dev/sg2"
    std::string diskName;     // e.g. "sdb"
    emulator::EmulatedDrive* drive = nullptr;
    GenericNodeFault fault;
    std::vector<std::vector<std::uint8_t>> cdbs;  // every CDB that reached the drive, in order
  };

  PhysicalTestBed();
  ~PhysicalTestBed();
  PhysicalTestBed(const PhysicalTestBed&) = delete;
  PhysicalTestBed& operator=(const PhysicalTestBed&) = delete;

  // A drive with a software drive behind its node. When the software drive unlocks, its disk shows the
  // data disk's size and udev is told of the change, as a drive that presents new media.
  Drive& AddDrive(PhysicalDriveLook look = {}, emulator::DriveOptions options = {});

  // udev is told of the removal, then the device leaves sysfs.
  void Remove(const std::string& syspath);
  // The drive's disk, node and SCSI device go, as when its cable is pulled.
  void Unplug(Drive& drive);
  // A new whole disk below the drive's SCSI device (the drive presenting its disk anew); its name.
  std::string AddDisk(Drive& drive, std::uint64_t blocks);
  void Uevent(const std::string& syspath, const char* action);

  struct Impl;

 private:
  std::unique_ptr<Impl> mImpl;
};

}  // namespace azro::testing
