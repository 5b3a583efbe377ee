// Being told that a drive's data disk appeared or was ejected. A host may tell of its disks itself
// (physical drives: udev); otherwise the news is read from what it publishes: a data disk appears when
// a drive presents it (after unlocking) and is ejected when the drive stops presenting it or goes away.
// A locked drive's configuration disk is no disk to format: only data disks are reported. Nothing here
// mounts anything: the software drive's disks are never mounted by the system, and the installed
// component keeps the desktop from mounting a real drive's disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace azro::platform {
class DriveHost;
}  // namespace azro::platform

namespace azro::platform::disks {

struct DiskEvent {
  enum class Kind { Appeared, Ejected };
  Kind kind;
  std::string name;  // BSD name of the medium, e.g. "azro1" or "azro1s1"
  bool wholeDisk;    // the whole disk rather than one of its partitions
  bool operator==(const DiskEvent&) const = default;
};

// News of data disks: the descriptor becomes readable when there may be some.
class DiskEventSource {
 public:
  virtual ~DiskEventSource() = default;
  virtual int Descriptor() const = 0;
  // The events since the last call, ejections first; empty when nothing changed.
  virtual std::vector<DiskEvent> Take() = 0;
};

// The host's own source, or one read from the changes of what it publishes; null when it can tell
// of neither.
std::unique_ptr<DiskEventSource> WatchDisksOf(DriveHost& host);

class DiskWatch {
 public:
  // Watches the current drive host from now on; null when it cannot tell of changes.
  static std::unique_ptr<DiskWatch> Start();

  // Waits at most that long (through the clock) for a change; the events since the last call,
  // ejections first. Empty when nothing changed in time.
  std::vector<DiskEvent> Wait(std::uint32_t milliseconds);

 private:
  explicit DiskWatch(std::unique_ptr<DiskEventSource> source);

  std::unique_ptr<DiskEventSource> mSource;
};

// Whether a medium's name is the whole disk's name or one of its partitions' ("azro1s2" of
// "azro1"), by exact comparison: "azro10" is not "azro1"'s, and an empty whole-disk name has none.
bool BelongsToDisk(const std::string& medium, const std::string& wholeDisk);

}  // namespace azro::platform::disks
