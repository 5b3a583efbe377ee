// Owning handles of libudev's reference-counted objects, so that every path gives its reference back.
#pragma once

#include <libudev.h>

#include <memory>

namespace azro::platform::udev {

struct UdevUnref {
  void operator()(struct udev* object) const { udev_unref(object); }
  void operator()(udev_device* object) const { udev_device_unref(object); }
  void operator()(udev_enumerate* object) const { udev_enumerate_unref(object); }
  void operator()(udev_monitor* object) const { udev_monitor_unref(object); }
};

using Context = std::unique_ptr<struct udev, UdevUnref>;
using Device = std::unique_ptr<udev_device, UdevUnref>;
using Enumeration = std::unique_ptr<udev_enumerate, UdevUnref>;
using Monitor = std::unique_ptr<udev_monitor, UdevUnref>;

}  // namespace azro::platform::udev
