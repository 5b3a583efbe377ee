// What the drive presents, told by its signature sector, and the state derived from it.
#pragma once

#include <cstdint>

enum DiskKind : std::int32_t {
  kDiskKindUnknown = -1,
  kDiskKindData = 0,           // decrypted data disk of an unlocked drive
  kDiskKindConfiguration = 1,  // configuration disk of a locked drive
  kDiskKindAuthentified = 2,
};

enum DriveState : std::int32_t {
  kDriveStateLocked = 0,
  kDriveStateUnlocked = 1,
  kDriveStateAuthentified = 2,
};
