#include "drive_host.h"

#include "registry_directory_host.h"

namespace azro::platform {
namespace {

DriveHost* gInstalledHost = nullptr;

}  // namespace

DriveHost& CurrentDriveHost() {
  static RegistryDirectoryHost directoryHost;
  return gInstalledHost != nullptr ? *gInstalledHost : directoryHost;
}

void InstallDriveHost(DriveHost* host) { gInstalledHost = host; }

}  // namespace azro::platform
