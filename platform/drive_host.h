// Where drives come from: the seam between the library and whatever serves the drives.
// The default host reads the registry directory named by AZRO_DRIVE_REGISTRY and connects to each
// drive's Unix socket; tests put an in-process host in its place.
#pragma once

#include <memory>
#include <vector>

#include "registry_record.h"
#include "user_client_wire.h"

namespace azro::platform {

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
};

// The host the library uses now.
DriveHost& CurrentDriveHost();
// Puts a host in place (not owned; it must outlive its use); null restores the registry-directory host.
void InstallDriveHost(DriveHost* host);

}  // namespace azro::platform
