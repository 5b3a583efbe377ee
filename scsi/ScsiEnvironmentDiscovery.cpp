// Drive and volume discovery: read from the registry and the mount table; nothing is sent to a drive.
#include <optional>
#include <string>
#include <string_view>

#include "platform/mount_table.h"
#include "scsi/ScsiEnvironment.h"

namespace VelmoScsiLib {
namespace {

namespace registry = azro::platform::registry;

// Names are converted into 512-byte buffers, terminating NUL included.
constexpr std::size_t kNameBufferSize = 512;
constexpr std::string_view kDevicePrefix = "/dev/";

// A registry string as a C string of ASCII characters of at most maxLength; anything else does not convert.
std::optional<std::string> AsAscii(const std::optional<registry::Value>& value,
                                   std::size_t maxLength = kNameBufferSize - 1) {
  if (!value) return std::nullopt;
  const auto* text = std::get_if<std::string>(&*value);
  if (text == nullptr || text->size() > maxLength) return std::nullopt;
  for (unsigned char c : *text) {
    if (c == 0 || c > 0x7F) return std::nullopt;
  }
  return *text;
}

DriveEntryMacOSX* PlatformEntry(const VelmoSDK::SmartPtr<DriveEntry>& entry) {
  return !entry ? nullptr : dynamic_cast<DriveEntryMacOSX*>(entry.operator->());
}

// The last entry of the mount table that names the volume's device path wins.
void FillMountData(VelmoSDK::SmartPtr<DriveVolume>& volume) {
  for (const auto& mount : azro::platform::mounts::MountedFileSystems()) {
    if (mount.from != volume->mDevicePath) continue;
    volume->mMountPoint = mount.on;
    volume->mMountedBl = !mount.on.empty();
    volume->mSize = mount.blockSize * mount.blocks;
  }
}

}  // namespace

bool ScsiEnvironment::ScanDevices(DriveInfoList& drives) {
  const std::vector<registry::Handle> services = registry::MatchingServices(kDriverServiceClass);
  for (std::size_t i = 0; i < services.size(); ++i) {
    auto* entry = new DriveEntryMacOSX;
    entry->mName = "noname";
    if (auto name = AsAscii(
            registry::SearchProperty(services[i], registry::kBsdNameKey, registry::SearchDirection::Children))) {
      entry->mName = *name;
    }
    entry->mService = services[i];
    VelmoSDK::SmartPtr<DriveInfo> drive(new DriveInfo(entry));
    drive->mSerial = ReadSerialNumber(services[i]);
    if (!ScanVolumes(drive)) {
      // The services not yet taken are given back as the iterator's release would.
      for (std::size_t rest = i + 1; rest < services.size(); ++rest) registry::Release(services[rest]);
      return false;
    }
    drives.push_back(drive);
  }
  return true;
}

std::string ScsiEnvironment::ReadSerialNumber(registry::Handle object) {
  std::string serial;
  if (auto usbSerial =
          AsAscii(registry::SearchProperty(object, registry::kUsbSerialKey, registry::SearchDirection::Parents))) {
    serial = *usbSerial;
  }
  if (serial.empty()) {
    auto guid = registry::SearchProperty(object, registry::kGuidKey, registry::SearchDirection::Parents);
    if (guid) {
      if (const auto* number = std::get_if<std::int64_t>(&*guid)) serial = std::to_string(*number);
    }
  }
  return serial;
}

bool ScsiEnvironment::ScanVolumes(VelmoSDK::SmartPtr<DriveInfo>& drive) {
  if (!drive) return false;
  DriveEntryMacOSX* driveEntry = PlatformEntry(drive->mEntry);
  if (driveEntry == nullptr) return false;
  drive->mVolumes.clear();

  const auto descendants = registry::Descendants(driveEntry->mService);
  if (!descendants) return false;
  for (registry::Handle object : *descendants) {
    std::optional<registry::Value> bsdName;
    if (registry::ConformsTo(object, registry::kMediaClass)) {
      bsdName = registry::OwnProperty(object, registry::kBsdNameKey);
    }
    if (!bsdName) {
      registry::Release(object);
      continue;
    }
    VelmoSDK::SmartPtr<DriveVolume> volume(new DriveVolume);
    if (auto name = AsAscii(bsdName, kNameBufferSize - 1 - kDevicePrefix.size())) {
      volume->mDevicePath = std::string(kDevicePrefix) + *name;
    }
    auto* volumeEntry = new DriveEntryMacOSX;
    volumeEntry->mName = volume->mDevicePath;
    volumeEntry->mService = object;
    volume->mEntry = VelmoSDK::SmartPtr<DriveEntry>(volumeEntry);
    FillMountData(volume);
    drive->mVolumes.push_back(volume);
  }
  return true;
}

}  // namespace VelmoScsiLib
