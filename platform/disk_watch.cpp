/*
 * Produces disk news from a host's publications when the host gives none of its own.
 * PublicationChanges takes a snapshot of the presented data-disk media when it is built. Each Take
 * clears the watch, takes a new snapshot and reports the differences: missing media as ejections,
 * then new media as appearances. DiskWatch holds whichever source WatchDisksOf finds for the
 * current host and waits on that source's descriptor through the installed clock.
 */
#include "platform/disk_watch.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/clock.h"
#include "platform/drive_host.h"

namespace azro::platform::disks {
namespace {

// The data disks a host presents, compared before and after each change of its publications.
class PublicationChanges final : public DiskEventSource {
 public:
  // The first snapshot is taken here, so disks already presented are never reported as appearing.
  PublicationChanges(DriveHost& host, std::unique_ptr<PublicationWatch> watch)
      : mHost(host), mWatch(std::move(watch)), mKnown(PresentedDataDisks()) {}

  int Descriptor() const override { return mWatch->Descriptor(); }

  std::vector<DiskEvent> Take() override {
    // Clearing before the read means that a change published after the clear leaves the descriptor
    // readable for the next wait.
    mWatch->Clear();
    const std::set<Medium> now = PresentedDataDisks();
    std::vector<DiskEvent> events;
    // Pairs are compared, so a medium whose whole-disk flag changed is reported as both an
    // ejection and an appearance.
    for (const auto& [name, whole] : mKnown) {
      if (!now.contains({name, whole})) events.push_back({DiskEvent::Kind::Ejected, name, whole});
    }
    for (const auto& [name, whole] : now) {
      if (!mKnown.contains({name, whole})) events.push_back({DiskEvent::Kind::Appeared, name, whole});
    }
    mKnown = now;
    return events;
  }

 private:
  using Medium = std::pair<std::string, bool>;  // name, whole disk

  std::set<Medium> PresentedDataDisks() {
    std::set<Medium> media;
    for (const auto& record : mHost.PublishedDrives()) {
      // Only drives with a data image count. media[0] is the whole disk; every later entry is a
      // partition.
      if (record.dataImagePath.empty()) continue;
      for (std::size_t i = 0; i < record.media.size(); ++i) media.emplace(record.media[i], i == 0);
    }
    return media;
  }

  DriveHost& mHost;
  std::unique_ptr<PublicationWatch> mWatch;
  std::set<Medium> mKnown;
};

}  // namespace

std::unique_ptr<DiskEventSource> WatchDisksOf(DriveHost& host) {
  // The host's own source wins; comparing publications is the fallback.
  if (auto own = host.WatchDisks()) return own;
  auto watch = host.WatchPublications();
  if (!watch) return nullptr;
  return std::make_unique<PublicationChanges>(host, std::move(watch));
}

DiskWatch::DiskWatch(std::unique_ptr<DiskEventSource> source) : mSource(std::move(source)) {}

std::unique_ptr<DiskWatch> DiskWatch::Start() {
  auto source = WatchDisksOf(CurrentDriveHost());
  if (!source) return nullptr;
  return std::unique_ptr<DiskWatch>(new DiskWatch(std::move(source)));
}

std::vector<DiskEvent> DiskWatch::Wait(std::uint32_t milliseconds) {
  // When the descriptor is not readable in time, Take is not called and nothing is cleared.
  if (!azro::platform::CurrentClock().WaitReadable(mSource->Descriptor(), milliseconds)) return {};
  return mSource->Take();
}

bool BelongsToDisk(const std::string& medium, const std::string& wholeDisk) {
  // Traces: "azro1s2" of "azro1" leaves "s2", which is true. "azro10" leaves "0", not 's', which
  // is false. "azro1s" leaves just "s", too short, which is false.
  if (wholeDisk.empty() || !medium.starts_with(wholeDisk)) return false;
  const std::string rest = medium.substr(wholeDisk.size());
  if (rest.empty()) return true;
  return rest.size() > 1 && rest.front() == 's' &&
         std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace azro::platform::disks
