/*
 * Joins two drive hosts into one. Published drives are concatenated, software first, and a
 * connection goes to one host or the other depending on whether the record names a SCSI generic
 * node. For disk news, each host's source is found through WatchDisksOf. When both exist, they are
 * wrapped in one epoll descriptor that is readable while either part's descriptor is; taking
 * events then drains both parts and puts ejections ahead of appearances.
 */
#include "platform/combined_drive_host.h"

#include <algorithm>
#include <sys/epoll.h>
#include <unistd.h>

#include "platform/disk_watch.h"

namespace azro::platform {
namespace {

// Either host's news: one descriptor, readable while either source's is.
class EitherDisks final : public disks::DiskEventSource {
 public:
  EitherDisks(std::unique_ptr<disks::DiskEventSource> first, std::unique_ptr<disks::DiskEventSource> second)
      : mFirst(std::move(first)), mSecond(std::move(second)), mFd(::epoll_create1(EPOLL_CLOEXEC)) {
    // If epoll_create1 failed, mFd is already -1 and no add is tried. If an add fails, the set is
    // closed and mFd is left -1, so the remaining adds are skipped, Valid reports false, and
    // WatchDisks returns null.
    for (const disks::DiskEventSource* part : {mFirst.get(), mSecond.get()}) {
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.fd = part->Descriptor();
      if (mFd >= 0 && ::epoll_ctl(mFd, EPOLL_CTL_ADD, part->Descriptor(), &event) != 0) {
        ::close(mFd);
        mFd = -1;
      }
    }
  }
  ~EitherDisks() override {
    if (mFd >= 0) ::close(mFd);
  }
  EitherDisks(const EitherDisks&) = delete;
  EitherDisks& operator=(const EitherDisks&) = delete;

  bool Valid() const { return mFd >= 0; }
  int Descriptor() const override { return mFd; }
  std::vector<disks::DiskEvent> Take() override {
    // Both parts are drained whichever one woke the descriptor, because epoll only says that at
    // least one of them is ready.
    std::vector<disks::DiskEvent> events = mFirst->Take();
    std::vector<disks::DiskEvent> more = mSecond->Take();
    events.insert(events.end(), more.begin(), more.end());
    // The partition is stable, so each kind keeps its order, with the first source's events before
    // the second's. For example [A appeared, B ejected, C ejected] becomes [B ejected, C ejected,
    // A appeared].
    std::stable_partition(events.begin(), events.end(),
                          [](const disks::DiskEvent& event) { return event.kind == disks::DiskEvent::Kind::Ejected; });
    return events;
  }

 private:
  std::unique_ptr<disks::DiskEventSource> mFirst;
  std::unique_ptr<disks::DiskEventSource> mSecond;
  int mFd;
};

}  // namespace

std::vector<wire::RegistryRecord> CombinedDriveHost::PublishedDrives() {
  std::vector<wire::RegistryRecord> drives = mSoftware.PublishedDrives();
  std::vector<wire::RegistryRecord> physical = mPhysical.PublishedDrives();
  drives.insert(drives.end(), std::make_move_iterator(physical.begin()), std::make_move_iterator(physical.end()));
  return drives;
}

std::unique_ptr<DriveLink> CombinedDriveHost::Connect(const wire::RegistryRecord& drive) {
  // Only an empty genericNode sends the record to the software host.
  return drive.genericNode.empty() ? mSoftware.Connect(drive) : mPhysical.Connect(drive);
}

std::unique_ptr<disks::DiskEventSource> CombinedDriveHost::WatchDisks() {
  auto software = disks::WatchDisksOf(mSoftware);
  auto physical = disks::WatchDisksOf(mPhysical);
  // With one source, it is returned unwrapped. With neither, physical is null and that null is
  // returned.
  if (!software) return physical;
  if (!physical) return software;
  auto either = std::make_unique<EitherDisks>(std::move(software), std::move(physical));
  if (!either->Valid()) return nullptr;
  return either;
}

}  // namespace azro::platform
