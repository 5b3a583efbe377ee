/*
 * Finds our drives through libudev: each SCSI device whose trimmed vendor and model attributes
 * equal kDriveVendor and kDriveModel and that has a SCSI generic node becomes a record. Each
 * record gets that node's path, kServiceClass, the serial of the nearest USB device above, and the
 * names of the whole disk and its partitions below. PresentedDrives makes a fresh udev context on
 * every call. DriveAbove answers, for any device, whether the nearest SCSI device at or above it
 * is one of ours.
 */
#include "platform/udev_drives.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/udev_handles.h"

namespace azro::platform::udev {
namespace {

// sysfs pads the INQUIRY fields with blanks and ends them with a line feed.
std::string_view WithoutPadding(const char* text) {
  std::string_view view = text != nullptr ? text : "";
  while (!view.empty() && (view.back() == ' ' || view.back() == '\n')) view.remove_suffix(1);
  return view;
}

// A missing attribute, passed as null, never equals the expected text.
bool Is(const char* value, std::string_view expected) { return value != nullptr && expected == value; }

bool IsScsiDevice(udev_device* device) {
  return Is(udev_device_get_subsystem(device), "scsi") && Is(udev_device_get_devtype(device), "scsi_device");
}

bool IsOurs(udev_device* scsiDevice) {
  const char* vendor = udev_device_get_sysattr_value(scsiDevice, "vendor");
  const char* model = udev_device_get_sysattr_value(scsiDevice, "model");
  return vendor != nullptr && model != nullptr && WithoutPadding(vendor) == kDriveVendor &&
         WithoutPadding(model) == kDriveModel;
}

std::string UsbSerial(udev_device* scsiDevice) {
  udev_device* usb = udev_device_get_parent_with_subsystem_devtype(scsiDevice, "usb", "usb_device");
  const char* serial = usb != nullptr ? udev_device_get_sysattr_value(usb, "serial") : nullptr;
  if (serial == nullptr) return {};
  const std::string_view text = serial;
  // Only printable ASCII, 0x20 to 0x7E, is kept: any other byte drops the whole serial, and an
  // empty serial is left out of the registry.
  const bool printable = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
  return printable ? std::string(text) : std::string();
}

// The devices of a subsystem below the parent, in the order of their sysfs paths.
std::vector<Device> Below(struct udev* context, udev_device* parent, const char* subsystem) {
  std::vector<Device> devices;
  Enumeration enumeration(udev_enumerate_new(context));
  if (!enumeration || udev_enumerate_add_match_parent(enumeration.get(), parent) < 0 ||
      udev_enumerate_add_match_subsystem(enumeration.get(), subsystem) < 0 ||
      udev_enumerate_scan_devices(enumeration.get()) < 0) {
    return devices;
  }
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get())) {
    Device device(udev_device_new_from_syspath(context, udev_list_entry_get_name(entry)));
    // Matching by parent can also list the parent device itself; comparing sysfs paths drops it.
    if (device && std::strcmp(udev_device_get_syspath(device.get()), udev_device_get_syspath(parent)) != 0) {
      devices.push_back(std::move(device));
    }
  }
  return devices;
}

unsigned long PartitionNumber(udev_device* partition) {
  const char* number = udev_device_get_sysattr_value(partition, "partition");
  // A missing attribute counts as 0, which sorts before every numbered partition.
  return number != nullptr ? std::strtoul(number, nullptr, 10) : 0;
}

// The whole disk the drive presents, then its partitions by number; empty while it presents none.
std::vector<std::string> Media(struct udev* context, udev_device* scsiDevice) {
  std::vector<Device> blocks = Below(context, scsiDevice, "block");
  auto disk = std::find_if(blocks.begin(), blocks.end(),
                           [](const Device& device) { return Is(udev_device_get_devtype(device.get()), "disk"); });
  if (disk == blocks.end()) return {};
  // Raw pointers into blocks, which stays alive until the function returns.
  std::vector<udev_device*> partitions;
  for (const Device& device : blocks) {
    udev_device* parent = udev_device_get_parent(device.get());
    if (Is(udev_device_get_devtype(device.get()), "partition") && parent != nullptr &&
        std::strcmp(udev_device_get_syspath(parent), udev_device_get_syspath(disk->get())) == 0) {
      partitions.push_back(device.get());
    }
  }
  // Sorting by number, not by name: lexical order would put sdb10 before sdb2; stable_sort keeps
  // enumeration order for equal numbers.
  std::stable_sort(partitions.begin(), partitions.end(),
                   [](udev_device* a, udev_device* b) { return PartitionNumber(a) < PartitionNumber(b); });
  std::vector<std::string> media{udev_device_get_sysname(disk->get())};
  for (udev_device* partition : partitions) media.emplace_back(udev_device_get_sysname(partition));
  return media;
}

// The SCSI generic node below the SCSI device, e.g. "/dev/sg2"; empty when it has none.
std::string GenericNode(struct udev* context, udev_device* scsiDevice) {
  for (const Device& node : Below(context, scsiDevice, "scsi_generic")) {
    // The first generic node with a device path wins.
    if (const char* path = udev_device_get_devnode(node.get())) return path;
  }
  return {};
}

}  // namespace

std::vector<wire::RegistryRecord> PresentedDrives() {
  std::vector<wire::RegistryRecord> drives;
  Context context(udev_new());
  if (!context) return drives;
  Enumeration enumeration(udev_enumerate_new(context.get()));
  // The DEVTYPE match narrows the enumeration; IsScsiDevice below checks the subsystem and type
  // again on each device.
  if (!enumeration || udev_enumerate_add_match_subsystem(enumeration.get(), "scsi") < 0 ||
      udev_enumerate_add_match_property(enumeration.get(), "DEVTYPE", "scsi_device") < 0 ||
      udev_enumerate_scan_devices(enumeration.get()) < 0) {
    return drives;
  }
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get())) {
    Device scsiDevice(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
    if (!scsiDevice || !IsScsiDevice(scsiDevice.get()) || !IsOurs(scsiDevice.get())) continue;
    wire::RegistryRecord drive;
    drive.genericNode = GenericNode(context.get(), scsiDevice.get());
    // A drive without a generic node cannot be connected to, so it is not published at all.
    if (drive.genericNode.empty()) continue;
    drive.serviceClass = kServiceClass;
    drive.usbSerial = UsbSerial(scsiDevice.get());
    drive.media = Media(context.get(), scsiDevice.get());
    drives.push_back(std::move(drive));
  }
  return drives;
}

udev_device* DriveAbove(udev_device* device) {
  for (udev_device* at = device; at != nullptr; at = udev_device_get_parent(at)) {
    // The search stops at the first SCSI device on the way up, the device itself included: a
    // foreign one ends it with null.
    if (IsScsiDevice(at)) return IsOurs(at) ? at : nullptr;
  }
  return nullptr;
}

}  // namespace azro::platform::udev
