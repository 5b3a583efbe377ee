/*
 * Chooses the drive host the library talks to. An installed host takes precedence. Otherwise the
 * environment is read on every call, so changing AZRO_DRIVE_SOURCE between calls switches hosts.
 * The concrete hosts are function-local statics, which lets the combined host hold references to
 * the other two for the whole program.
 */
#include "platform/drive_host.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/combined_drive_host.h"
#include "platform/disk_watch.h"
#include "platform/registry_directory_host.h"
#include "platform/system_drive_host.h"

namespace azro::platform {
namespace {

// Not owned; null means the chosen source's host is used.
DriveHost* gInstalledHost = nullptr;

// A host with no drives, for a source that names none.
class NoDrives final : public DriveHost {
 public:
  std::vector<wire::RegistryRecord> PublishedDrives() override { return {}; }
  std::unique_ptr<DriveLink> Connect(const wire::RegistryRecord&) override { return nullptr; }
};

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

// Returning null makes WatchDisksOf fall back to comparing publications.
std::unique_ptr<disks::DiskEventSource> DriveHost::WatchDisks() { return nullptr; }

DriveSource ChosenDriveSource() {
  const char* source = std::getenv("AZRO_DRIVE_SOURCE");
  // An unset source and an empty one are treated alike.
  if (!IsSet(source)) return IsSet(std::getenv("AZRO_DRIVE_REGISTRY")) ? DriveSource::Software : DriveSource::Physical;
  const std::string_view chosen = source;
  if (chosen == "software") return DriveSource::Software;
  if (chosen == "physical") return DriveSource::Physical;
  if (chosen == "both") return DriveSource::Both;
  // The static initializer runs once per process, so only the first unrecognised value seen is
  // reported, even if later calls see a different one.
  static const bool told = [source] {
    std::fprintf(stderr, "AZRO_DRIVE_SOURCE=%s names no source (software, physical or both): no drives are read\n",
                 source);
    return true;
  }();
  (void)told;
  return DriveSource::None;
}

DriveHost& CurrentDriveHost() {
  // All four statics are constructed on the first call, even when a host is installed.
  static RegistryDirectoryHost directoryHost;
  static SystemDriveHost systemHost;
  static CombinedDriveHost bothHosts(directoryHost, systemHost);
  static NoDrives noDrives;
  if (gInstalledHost != nullptr) return *gInstalledHost;
  switch (ChosenDriveSource()) {
    case DriveSource::Software: return directoryHost;
    case DriveSource::Physical: return systemHost;
    case DriveSource::Both: return bothHosts;
    case DriveSource::None: break;
  }
  return noDrives;
}

void InstallDriveHost(DriveHost* host) { gInstalledHost = host; }

}  // namespace azro::platform
