#include "combined_drive_host.h"

#include <algorithm>
#include <sys/epoll.h>
#include <unistd.h>

#include "disk_watch.h"

namespace azro::platform {
namespace {

// One descriptor that is readable while any of the parts' is.
class EitherDescriptor {
 public:
  EitherDescriptor(int first, int second) : mFd(::epoll_create1(EPOLL_CLOEXEC)) {
    for (int part : {first, second}) {
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.fd = part;
      if (mFd >= 0 && ::epoll_ctl(mFd, EPOLL_CTL_ADD, part, &event) != 0) {
        ::close(mFd);
        mFd = -1;
      }
    }
  }
  ~EitherDescriptor() {
    if (mFd >= 0) ::close(mFd);
  }
  EitherDescriptor(const EitherDescriptor&) = delete;
  EitherDescriptor& operator=(const EitherDescriptor&) = delete;

  int Descriptor() const { return mFd; }

 private:
  int mFd;
};

class EitherPublication final : public PublicationWatch {
 public:
  EitherPublication(std::unique_ptr<PublicationWatch> first, std::unique_ptr<PublicationWatch> second)
      : mFirst(std::move(first)), mSecond(std::move(second)), mEither(mFirst->Descriptor(), mSecond->Descriptor()) {}
  bool Valid() const { return mEither.Descriptor() >= 0; }
  int Descriptor() const override { return mEither.Descriptor(); }
  void Clear() override {
    mFirst->Clear();
    mSecond->Clear();
  }

 private:
  std::unique_ptr<PublicationWatch> mFirst;
  std::unique_ptr<PublicationWatch> mSecond;
  EitherDescriptor mEither;
};

class EitherDisks final : public disks::DiskEventSource {
 public:
  EitherDisks(std::unique_ptr<disks::DiskEventSource> first, std::unique_ptr<disks::DiskEventSource> second)
      : mFirst(std::move(first)), mSecond(std::move(second)), mEither(mFirst->Descriptor(), mSecond->Descriptor()) {}
  bool Valid() const { return mEither.Descriptor() >= 0; }
  int Descriptor() const override { return mEither.Descriptor(); }
  std::vector<disks::DiskEvent> Take() override {
    std::vector<disks::DiskEvent> events = mFirst->Take();
    std::vector<disks::DiskEvent> more = mSecond->Take();
    events.insert(events.end(), more.begin(), more.end());
    std::stable_partition(events.begin(), events.end(),
                          [](const disks::DiskEvent& event) { return event.kind == disks::DiskEvent::Kind::Ejected; });
    return events;
  }

 private:
  std::unique_ptr<disks::DiskEventSource> mFirst;
  std::unique_ptr<disks::DiskEventSource> mSecond;
  EitherDescriptor mEither;
};

// Both parts when both can watch, else the one that can; null when neither can or they cannot be joined.
template <typename Either, typename Part>
std::unique_ptr<Part> Join(std::unique_ptr<Part> first, std::unique_ptr<Part> second) {
  if (!first) return second;
  if (!second) return first;
  auto either = std::make_unique<Either>(std::move(first), std::move(second));
  if (!either->Valid()) return nullptr;
  return either;
}

}  // namespace

std::vector<wire::RegistryRecord> CombinedDriveHost::PublishedDrives() {
  std::vector<wire::RegistryRecord> drives = mSoftware.PublishedDrives();
  std::vector<wire::RegistryRecord> physical = mPhysical.PublishedDrives();
  drives.insert(drives.end(), std::make_move_iterator(physical.begin()), std::make_move_iterator(physical.end()));
  return drives;
}

std::unique_ptr<DriveLink> CombinedDriveHost::Connect(const wire::RegistryRecord& drive) {
  return drive.genericNode.empty() ? mSoftware.Connect(drive) : mPhysical.Connect(drive);
}

std::unique_ptr<PublicationWatch> CombinedDriveHost::WatchPublications() {
  return Join<EitherPublication>(mSoftware.WatchPublications(), mPhysical.WatchPublications());
}

std::unique_ptr<disks::DiskEventSource> CombinedDriveHost::WatchDisks() {
  return Join<EitherDisks>(disks::WatchDisksOf(mSoftware), disks::WatchDisksOf(mPhysical));
}

}  // namespace azro::platform
