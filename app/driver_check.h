// The check of the drive's system component at start-up. On Linux the component is not a kernel
// driver but a udev rule installed with a bundle-style folder whose Contents/Info.plist gives its
// version; the tool carries the same folder as its package, with the script that installs it.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct DriverComponentPaths {
  QString installed;      // the installed component's folder
  QString package;        // the package in the tool's resources
  QStringList installer;  // runs the package's install script as an administrator (its real path follows)
};

// Where they are: the build's install folder, "Velmo Component.pkg" in the resources, pkexec.
DriverComponentPaths driverComponentPaths();
// Tests put other places in force; nullopt returns to the defaults.
void setDriverComponentPaths(std::optional<DriverComponentPaths> paths);

// The version of the bundle-style folder: "CFBundleVersion" of its Contents/Info.plist (XML or
// binary), else "CFBundleShortVersionString"; a null text when it has neither or cannot be read.
QString readBundleVersion(const QString& bundlePath);

// Orders two versions: negative, 0 or positive. Dot-separated parts compare in turn: two numbers
// as numbers, anything else as text without regard to case; a missing part counts as 0.
int compareVersions(const QString& left, const QString& right);

// True when the installed component's version orders before the package's. A package without a
// version gives nothing to install (false); an installed component without one is outdated.
bool isDriverOutdated();

// True when the component is missing or outdated: main then runs the driver prompt and ends.
bool driverNeedsInstalling();

// The alert offering to install the component; "Install" starts the installer and waits for it.
// An installer that anyone but root could change is not started: an alert says why. A failed
// installation leaves a trace.
void runDriverPrompt();
