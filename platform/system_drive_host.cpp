#include "platform/system_drive_host.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "platform/disk_watch.h"
#include "platform/generic_node_link.h"
#include "platform/udev_drives.h"
#include "platform/udev_handles.h"

namespace azro::platform {
namespace {

struct UdevMonitor {
  udev::Context context;
  udev::Monitor monitor;
  int Descriptor() const { return udev_monitor_get_fd(monitor.get()); }
};

// Events of the subsystem, as udev hands them on once it has handled them; nullopt when udev cannot
// be listened to (no netlink, as in some containers).
std::optional<UdevMonitor> ListenTo(const char* subsystem) {
  UdevMonitor listener{udev::Context(udev_new()), nullptr};
  if (!listener.context) return std::nullopt;
  listener.monitor.reset(udev_monitor_new_from_netlink(listener.context.get(), "udev"));
  if (!listener.monitor) return std::nullopt;
  if (udev_monitor_filter_add_match_subsystem_devtype(listener.monitor.get(), subsystem, nullptr) < 0 ||
      udev_monitor_enable_receiving(listener.monitor.get()) < 0 || listener.Descriptor() < 0) {
    return std::nullopt;
  }
  return listener;
}

class WholeDiskEvents final : public disks::DiskEventSource {
 public:
  explicit WholeDiskEvents(UdevMonitor listener) : mListener(std::move(listener)) {
    for (const auto& drive : udev::PresentedDrives()) {
      if (!drive.media.empty()) mKnown.insert(drive.media.front());
    }
  }

  int Descriptor() const override { return mListener.Descriptor(); }

  std::vector<disks::DiskEvent> Take() override {
    std::vector<disks::DiskEvent> ejected;
    std::vector<disks::DiskEvent> appeared;
    while (udev::Device device{udev_monitor_receive_device(mListener.monitor.get())}) {
      const char* devtype = udev_device_get_devtype(device.get());
      const char* action = udev_device_get_action(device.get());
      const char* name = udev_device_get_sysname(device.get());
      if (devtype == nullptr || action == nullptr || name == nullptr || std::string(devtype) != "disk") continue;
      const std::string what = action;
      // Once removed, a disk has no parents left to ask: the names seen before tell whose it was.
      if (what == "remove") {
        if (mKnown.erase(name) == 1) ejected.push_back({disks::DiskEvent::Kind::Ejected, name, true});
      } else if ((what == "add" || what == "change") && udev::DriveAbove(device.get()) != nullptr) {
        mKnown.insert(name);
        const disks::DiskEvent event{disks::DiskEvent::Kind::Appeared, name, true};
        // udev often follows an addition with a change: one appearance is news enough.
        if (std::find(appeared.begin(), appeared.end(), event) == appeared.end()) appeared.push_back(event);
      }
    }
    ejected.insert(ejected.end(), appeared.begin(), appeared.end());
    return ejected;
  }

 private:
  UdevMonitor mListener;
  std::set<std::string> mKnown;  // whole disks of our drives
};

}  // namespace

std::vector<wire::RegistryRecord> SystemDriveHost::PublishedDrives() { return udev::PresentedDrives(); }

std::unique_ptr<DriveLink> SystemDriveHost::Connect(const wire::RegistryRecord& drive) {
  return drive.genericNode.empty() ? nullptr : OpenGenericNode(drive.genericNode);
}

std::unique_ptr<disks::DiskEventSource> SystemDriveHost::WatchDisks() {
  auto listener = ListenTo("block");
  if (!listener) return nullptr;
  return std::make_unique<WholeDiskEvents>(std::move(*listener));
}

}  // namespace azro::platform
