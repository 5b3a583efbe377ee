// Where drives come from: the seam between the library and whatever serves the drives.
// Two hosts serve them: the software drive's (records in the registry directory named by
// AZRO_DRIVE_REGISTRY, a Unix socket per drive) and the system's (physical drives found through udev,
// reached on their SCSI generic nodes). AZRO_DRIVE_SOURCE picks which the library reads; tests put an
// in-process host in their place.
#pragma once

#include <memory>
#include <vector>

#include "wire/registry_record.h"
#include "wire/user_client_wire.h"

namespace azro::platform {

namespace disks {
class DiskEventSource;
}  // namespace disks

// One user-client connection to a drive, from open to close.
class DriveLink {
 public:
  virtual ~DriveLink() = default;
  // Carries one call and its answer; false when the drive is gone.
  virtual bool Call(const wire::CallFrame& call, wire::AnswerFrame& answer) = 0;
};

// Tells that what a host publishes may have changed: its descriptor becomes readable.
class PublicationWatch {
 public:
  virtual ~PublicationWatch() = default;
  virtual int Descriptor() const = 0;
  // Takes the notices that came, so that the descriptor waits for the next change.
  virtual void Clear() = 0;
};

class DriveHost {
 public:
  virtual ~DriveHost() = default;
  // The drives published right now, in a stable order.
  virtual std::vector<wire::RegistryRecord> PublishedDrives() = 0;
  // A new connection to one of the published drives, or null when it cannot be reached.
  virtual std::unique_ptr<DriveLink> Connect(const wire::RegistryRecord& drive) = 0;
  // A new watch of the published drives, or null when this host cannot tell of changes.
  virtual std::unique_ptr<PublicationWatch> WatchPublications() { return nullptr; }
  // Its own news of data disks, or null when that news is read from its publications (disk_watch.h).
  virtual std::unique_ptr<disks::DiskEventSource> WatchDisks();
};

// Which drives the library reads, from AZRO_DRIVE_SOURCE: "software" (the registry directory),
// "physical" (udev) or "both". Unset or empty: the software drive's when AZRO_DRIVE_REGISTRY is set,
// else the physical ones. Any other value reads no drives and says so once on the error stream.
enum class DriveSource { Software, Physical, Both, None };
DriveSource ChosenDriveSource();

// The host the library uses now: the installed one, else the one of the chosen source.
DriveHost& CurrentDriveHost();
// Puts a host in place (not owned; it must outlive its use); null restores the chosen source's host.
void InstallDriveHost(DriveHost* host);

}  // namespace azro::platform
