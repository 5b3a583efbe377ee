/*
 * Builds a fake Linux device tree with umockdev so the library's physical drive path can be
 * tested. Each added drive appears as a USB device, a SCSI device, an optional sg node, a disk and
 * its partitions. SG_IO ioctls on the sg node are decoded and run against an emulated drive. While
 * it lives, Impl sets AZRO_DRIVE_SOURCE to "physical" and installs the default drive host,
 * restoring the variable when destroyed. Its mutex guards the drive list and the disk letters
 * against the ioctl thread. Each drive's publication listener resizes its disk and sends a change
 * uevent.
 */
#include "physical_test_bed.h"

#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <scsi/sg.h>
#include <stdexcept>

#include "platform/drive_host.h"

namespace azro::testing {
namespace {

// Set in driver_status when Serve writes sense bytes for a check condition.
constexpr unsigned kDriverSense = 0x08;
constexpr std::uint8_t kCheckCondition = 0x02;
// What the locked drive's disk shows: its configuration disk is small.
constexpr std::uint64_t kConfigurationDiskBlocks = 128;

std::string Attribute(const char* name, const std::optional<std::string>& value) {
  // Ends the value with a backslash and n, then a line break. An unset value adds no line, so the
  // device lacks that attribute.
  return value ? "A: " + std::string(name) + "=" + *value + "\\n\n" : std::string();
}

// The data the client's pointer field at that offset points to, read from the client.
UMockdevIoctlData* Resolve(UMockdevIoctlData* data, std::size_t offset, std::size_t length) {
  // A zero length means there is no buffer, and callers get null, as they do when the resolve
  // fails.
  if (length == 0) return nullptr;
  GError* error = nullptr;
  UMockdevIoctlData* resolved = umockdev_ioctl_data_resolve(data, offset, length, &error);
  if (error != nullptr) g_error_free(error);
  return resolved;
}

void Unref(std::initializer_list<UMockdevIoctlData*> data) {
  // Skips null entries, so buffers that could not be resolved can be passed along.
  for (UMockdevIoctlData* item : data) {
    if (item != nullptr) g_object_unref(item);
  }
}

}  // namespace

struct PhysicalTestBed::Impl {
  UMockdevTestbed* testbed = umockdev_testbed_new();
  UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
  std::mutex mutex;  // the drives, which the ioctl thread reads
  std::deque<Drive> drives;
  std::vector<std::unique_ptr<emulator::EmulatedDrive>> emulated;
  // Disk letters go sdb, sdc and onward, shared by AddDevices and AddDisk, so every disk name is
  // new.
  char nextDiskLetter = 'b';
  std::optional<std::string> savedSource;

  Impl() {
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(&Impl::OnIoctl), this);
    // Any previous value is saved for the destructor to restore.
    if (const char* source = std::getenv("AZRO_DRIVE_SOURCE")) savedSource = source;
    ::setenv("AZRO_DRIVE_SOURCE", "physical", 1);
    platform::InstallDriveHost(nullptr);
  }

  ~Impl() {
    if (savedSource) {
      ::setenv("AZRO_DRIVE_SOURCE", savedSource->c_str(), 1);
    } else {
      ::unsetenv("AZRO_DRIVE_SOURCE");
    }
    g_object_unref(testbed);
    g_object_unref(handler);
  }

  void Add(const std::string& description) {
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed, description.c_str(), &error)) {
      // The error message is copied before the GError is freed.
      const std::string message = error->message;
      g_error_free(error);
      throw std::runtime_error("the test bed refused a device: " + message);
    }
  }

  std::string DiskDescription(const std::string& scsiPath, const std::string& name, std::uint64_t blocks) {
    // The block count becomes the size attribute, e.g. 128 for a configuration disk.
    return "P: " + scsiPath + "/block/" + name + "\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\nE: DEVNAME=/dev/" + name +
           "\nA: size=" + std::to_string(blocks) + "\\n\n\n";
  }

  Drive& AddDevices(const PhysicalDriveLook& look) {
    std::lock_guard lock(mutex);
    // The index fixes the names: index 0 gets USB port 2-1, SCSI host 6 and /dev/sg2.
    const std::size_t index = drives.size();
    const std::string usb = "/devices/pci0000:00/0000:00:14.0/usb2/2-" + std::to_string(index + 1);
    const std::string host = std::to_string(6 + index);
    // A deque keeps references to earlier drives valid as more are added, which the returned
    // references and the listeners rely on.
    Drive& drive = drives.emplace_back();
    drive.scsiPath = "/sys" + usb + "/2-" + std::to_string(index + 1) + ":1.0/host" + host + "/target" + host +
                     ":0:0/" + host + ":0:0:0";
    drive.genericNode = "/dev/sg" + std::to_string(2 + index);
    drive.diskName = std::string("sd") + nextDiskLetter++;
    drive.diskPath = drive.scsiPath + "/block/" + drive.diskName;
    // Drops the leading "/sys", because device descriptions use paths without it.
    const std::string scsi = drive.scsiPath.substr(4);

    std::string description =
        "P: " + usb + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n" + Attribute("serial", look.serial) + "\n";
    description += "P: " + scsi + "\nE: SUBSYSTEM=scsi\nE: DEVTYPE=scsi_device\n" + Attribute("vendor", look.vendor) +
                   Attribute("model", look.model) + "\n";
    if (look.genericNode) {
      // Drops "/dev/" to leave the bare node name, e.g. sg2.
      const std::string sg = drive.genericNode.substr(5);
      drive.genericPath = drive.scsiPath + "/scsi_generic/" + sg;
      description += "P: " + scsi + "/scsi_generic/" + sg + "\nN: " + sg +
                     "\nE: SUBSYSTEM=scsi_generic\nE: DEVNAME=" + drive.genericNode +
                     "\nA: dev=21:" + std::to_string(2 + index) + "\\n\n\n";
    }
    description += DiskDescription(scsi, drive.diskName, kConfigurationDiskBlocks);
    // Partitions are numbered from 1 after the disk name, e.g. sdb1 and sdb2.
    for (int p = 1; p <= look.partitions; ++p) {
      const std::string name = drive.diskName + std::to_string(p);
      description += "P: " + scsi + "/block/" + drive.diskName + "/" + name +
                     "\nE: SUBSYSTEM=block\nE: DEVTYPE=partition\nE: DEVNAME=/dev/" + name +
                     "\nA: partition=" + std::to_string(p) + "\\n\n\n";
    }
    // Every device goes into the bed in one description, before the handler is attached to the sg
    // node.
    Add(description);
    if (look.genericNode) {
      GError* error = nullptr;
      if (!umockdev_testbed_attach_ioctl(testbed, drive.genericNode.c_str(), handler, &error)) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("the test bed cannot serve " + drive.genericNode + ": " + message);
      }
    }
    return drive;
  }

  // A real drive's disk shows the data disk once unlocked, and its configuration disk again once
  // plugged in anew; udev tells of the new media as a change of the disk.
  void PresentDisk(Drive& drive, std::uint64_t dataBlocks) {
    const bool unlocked = drive.drive->IsUnlocked();
    // Shows the configuration disk's 128 blocks while the drive is locked and its data blocks once
    // it is unlocked.
    const std::string size = std::to_string(unlocked ? dataBlocks : kConfigurationDiskBlocks) + "\n";
    umockdev_testbed_set_attribute(testbed, drive.diskPath.c_str(), "size", size.c_str());
    umockdev_testbed_uevent(testbed, drive.diskPath.c_str(), "change");
  }

  static gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    // Returning FALSE leaves any ioctl other than SG_IO unhandled here.
    if (umockdev_ioctl_client_get_request(client) != SG_IO) return FALSE;
    static_cast<Impl*>(self)->Serve(client);
    return TRUE;
  }

  Drive* DriveOn(const char* node) {
    std::lock_guard lock(mutex);
    for (Drive& drive : drives) {
      // Matches drives by device node; a null node matches nothing.
      if (node != nullptr && drive.genericNode == node) return &drive;
    }
    return nullptr;
  }

  void Serve(UMockdevIoctlClient* client) {
    Drive* drive = DriveOn(umockdev_ioctl_client_get_devnode(client));
    UMockdevIoctlData* header = Resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(sg_io_hdr_t));
    // A header that cannot be read from the client ends the call with EFAULT.
    if (header == nullptr) return umockdev_ioctl_client_complete(client, -1, EFAULT);
    sg_io_hdr_t io{};
    std::memcpy(&io, header->data, sizeof io);
    const int error = Check(drive, io);
    if (error != 0) {
      Unref({header});
      return umockdev_ioctl_client_complete(client, -1, error);
    }
    // Follows each pointer field of the header into the client's memory. A zero length gives null.
    UMockdevIoctlData* cdb = Resolve(header, offsetof(sg_io_hdr_t, cmdp), io.cmd_len);
    UMockdevIoctlData* data = Resolve(header, offsetof(sg_io_hdr_t, dxferp), io.dxfer_len);
    UMockdevIoctlData* sense = Resolve(header, offsetof(sg_io_hdr_t, sbp), io.mx_sb_len);

    wire::KernelRequest request;
    std::copy_n(cdb->data, io.cmd_len, request.cdb.begin());
    request.cdbLength = io.cmd_len;
    request.direction = io.dxfer_direction == SG_DXFER_FROM_DEV ? wire::Direction::FromDevice
                        : io.dxfer_direction == SG_DXFER_TO_DEV ? wire::Direction::ToDevice
                                                                : wire::Direction::None;
    request.bufferLength = io.dxfer_len;
    std::span<const std::uint8_t> dataOut;
    // Data goes out only for writes; for reads the buffer is filled from the answer below.
    if (request.direction == wire::Direction::ToDevice) dataOut = {data->data, io.dxfer_len};
    // Keeps every CDB on the drive so the test can inspect what was sent.
    drive->cdbs.emplace_back(cdb->data, cdb->data + io.cmd_len);
    const emulator::CommandAnswer answer = drive->drive->Execute(request, dataOut);

    std::size_t transferred = 0;
    if (request.direction == wire::Direction::FromDevice) {
      // fault.shortBy trims the read: 512 bytes with shortBy 100 delivers 412, and resid reports
      // dxfer_len minus 412. A shortBy at or above the data size delivers nothing.
      transferred = answer.dataIn.size() - std::min<std::size_t>(drive->fault.shortBy, answer.dataIn.size());
      std::vector<std::uint8_t> in(answer.dataIn.begin(), answer.dataIn.begin() + transferred);
      if (!in.empty()) umockdev_ioctl_data_update(data, 0, in.data(), static_cast<gint>(in.size()));
      io.resid = static_cast<int>(io.dxfer_len - transferred);
    }
    io.status = answer.reply.status;
    // Reports the status shifted right once as masked_status.
    io.masked_status = answer.reply.status >> 1;
    // Host and driver statuses come from the drive's injected fault settings.
    io.host_status = static_cast<unsigned short>(drive->fault.hostStatus);
    io.driver_status = static_cast<unsigned short>(drive->fault.driverStatus);
    io.sb_len_wr = 0;
    // Sense goes back only with a check condition and a client sense buffer, capped at mx_sb_len:
    // 18 sense bytes into a 32-byte buffer write 18.
    if (answer.reply.status == kCheckCondition && sense != nullptr) {
      io.sb_len_wr = static_cast<unsigned char>(std::min<std::size_t>(io.mx_sb_len, answer.reply.sense.size()));
      std::vector<std::uint8_t> bytes(answer.reply.sense.begin(), answer.reply.sense.begin() + io.sb_len_wr);
      umockdev_ioctl_data_update(sense, 0, bytes.data(), static_cast<gint>(bytes.size()));
      io.driver_status |= kDriverSense;
    }
    const bool ok = io.status == 0 && io.host_status == 0 && io.driver_status == 0;
    // Any nonzero status, host status or driver status, including the sense flag, marks the result
    // SG_INFO_CHECK.
    io.info = ok ? SG_INFO_OK : SG_INFO_CHECK;
    // The updated header is written back into the client before the call completes with 0.
    umockdev_ioctl_data_update(header, 0, reinterpret_cast<guint8*>(&io), sizeof io);
    umockdev_ioctl_client_complete(client, 0, 0);
    Unref({header, cdb, data, sense});
  }

  // The error number SG_IO ends with before anything reaches the drive, or 0.
  static int Check(Drive* drive, const sg_io_hdr_t& io) {
    // No drive on the node gives ENXIO. An injected ioctlErrno wins before any header check.
    if (drive == nullptr) return ENXIO;
    if (drive->fault.ioctlErrno != 0) return drive->fault.ioctlErrno;
    const bool known = io.dxfer_direction == SG_DXFER_NONE || io.dxfer_direction == SG_DXFER_FROM_DEV ||
                       io.dxfer_direction == SG_DXFER_TO_DEV;
    const bool none = io.dxfer_direction == SG_DXFER_NONE;
    // Rejects a wrong interface id, a CDB length outside 1 to 16, an unknown direction, or a
    // length that disagrees with the direction. A length over kMaxTransferBytes is rejected too.
    if (io.interface_id != 'S' || io.cmd_len == 0 || io.cmd_len > 16 || !known || none != (io.dxfer_len == 0) ||
        io.dxfer_len > wire::kMaxTransferBytes) {
      return EINVAL;
    }
    return 0;
  }
};

PhysicalTestBed::PhysicalTestBed() : mImpl(std::make_unique<Impl>()) {}

PhysicalTestBed::~PhysicalTestBed() = default;

PhysicalTestBed::Drive& PhysicalTestBed::AddDrive(PhysicalDriveLook look, emulator::DriveOptions options) {
  // Read before options is moved into the emulated drive.
  const std::uint64_t dataBlocks = options.dataBlocks;
  auto emulated = std::make_unique<emulator::EmulatedDrive>(std::move(options));
  // The devices exist before the listener is set, so PresentDisk always finds a disk path.
  Drive& drive = mImpl->AddDevices(look);
  drive.drive = emulated.get();
  drive.drive->SetPublicationListener(
      [impl = mImpl.get(), &drive, dataBlocks] { impl->PresentDisk(drive, dataBlocks); });
  // Impl owns the emulated drive, so it lives as long as the test bed.
  mImpl->emulated.push_back(std::move(emulated));
  return drive;
}

void PhysicalTestBed::Remove(const std::string& syspath) {
  // Sends the remove uevent while the device is still in the bed, then takes the device out.
  Uevent(syspath, "remove");
  umockdev_testbed_remove_device(mImpl->testbed, syspath.c_str());
}

void PhysicalTestBed::Unplug(Drive& drive) {
  // Removes the disk, then the sg node, then the SCSI device. An empty genericPath, where there is
  // no sg node, is skipped.
  for (const std::string& path : {drive.diskPath, drive.genericPath, drive.scsiPath}) {
    if (!path.empty()) Remove(path);
  }
}

std::string PhysicalTestBed::AddDisk(Drive& drive, std::uint64_t blocks) {
  std::string name;
  {
    std::lock_guard lock(mImpl->mutex);
    // Takes a fresh letter and replaces the drive's disk name and path, so later PresentDisk and
    // Unplug calls act on the new disk.
    name = std::string("sd") + mImpl->nextDiskLetter++;
    drive.diskName = name;
    drive.diskPath = drive.scsiPath + "/block/" + name;
  }
  mImpl->Add(mImpl->DiskDescription(drive.scsiPath.substr(4), name, blocks));  // udev is told of it
  return name;
}

void PhysicalTestBed::Uevent(const std::string& syspath, const char* action) {
  umockdev_testbed_uevent(mImpl->testbed, syspath.c_str(), action);
}

}  // namespace azro::testing
