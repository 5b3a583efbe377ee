#include "disk_watch.h"

#include <algorithm>

#include "clock.h"

namespace azro::platform::disks {

DiskWatch::DiskWatch(std::unique_ptr<PublicationWatch> watch)
    : mWatch(std::move(watch)), mKnown(PresentedDataDisks()) {}

std::unique_ptr<DiskWatch> DiskWatch::Start() {
  auto watch = CurrentDriveHost().WatchPublications();
  if (!watch) return nullptr;
  return std::unique_ptr<DiskWatch>(new DiskWatch(std::move(watch)));
}

std::set<DiskWatch::Medium> DiskWatch::PresentedDataDisks() {
  std::set<Medium> media;
  for (const auto& record : CurrentDriveHost().PublishedDrives()) {
    if (record.dataImagePath.empty()) continue;
    for (std::size_t i = 0; i < record.media.size(); ++i) media.emplace(record.media[i], i == 0);
  }
  return media;
}

std::vector<DiskEvent> DiskWatch::Wait(std::uint32_t milliseconds) {
  if (!::platform::CurrentClock().WaitReadable(mWatch->Descriptor(), milliseconds)) return {};
  mWatch->Clear();
  const std::set<Medium> now = PresentedDataDisks();
  std::vector<DiskEvent> events;
  for (const auto& [name, whole] : mKnown) {
    if (!now.contains({name, whole})) events.push_back({DiskEvent::Kind::Ejected, name, whole});
  }
  for (const auto& [name, whole] : now) {
    if (!mKnown.contains({name, whole})) events.push_back({DiskEvent::Kind::Appeared, name, whole});
  }
  mKnown = now;
  return events;
}

bool BelongsToDisk(const std::string& medium, const std::string& wholeDisk) {
  if (wholeDisk.empty() || !medium.starts_with(wholeDisk)) return false;
  const std::string rest = medium.substr(wholeDisk.size());
  if (rest.empty()) return true;
  return rest.size() > 1 && rest.front() == 's' &&
         std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace azro::platform::disks
