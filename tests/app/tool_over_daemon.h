// Runs of the whole tool's start-up against the software-drive daemon, in this process: the drive
// kept in a state file and a data image of its own, plugged in and unplugged by starting and
// stopping the daemon, its user swiping at once; alerts are scripted and the library's pauses pass
// at once.
#pragma once

#include "app/application.h"
#include "app/driver_check.h"
#include "app/resource_paths.h"
#include "app/start_up.h"
#include "daemon_process.h"
#include "dialog_sequence.h"
#include "pauses_pass_at_once.h"
#include "scripted_platform.h"
#include "temp_directory.h"

#include <QCoreApplication>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>

class ToolOverDaemon {
 public:
  ToolOverDaemon() : registry(directory.File("registry")) {
    ::setenv("AZRO_DRIVE_REGISTRY", registry.c_str(), 1);
    // The tool carries its component, and that is the one installed.
    const QString package = QStringLiteral(AZRO_RESOURCES_DIR "/Velmo Component.pkg");
    setDriverComponentPaths(DriverComponentPaths{package, package, {QStringLiteral("false")}});
    setResourcesDirectory(QStringLiteral(AZRO_RESOURCES_DIR));
  }
  ~ToolOverDaemon() {
    daemon.reset();
    setDriverComponentPaths(std::nullopt);
    ::unsetenv("AZRO_DRIVE_REGISTRY");
  }
  ToolOverDaemon(const ToolOverDaemon&) = delete;
  ToolOverDaemon& operator=(const ToolOverDaemon&) = delete;

  void plugIn() {
    daemon = std::make_unique<azro::testing::DaemonProcess>(
        AZRO_DRIVE_EMULATOR,
        std::vector<std::string>{"--registry", registry, "--socket-dir", directory.Path(), "--drive", "azro", "--state",
                                 stateFile(), "--data-image", dataImage(), "--swipe-pace-ms", "0"});
    QCOMPARE(daemon->FirstLine(), std::string("ready\n"));
  }

  void unplug() {
    QCOMPARE(daemon->Stop(), 0);
    daemon.reset();
  }

  // One start of the tool: whether it returned having worked every dialog the sequence expected.
  bool runsThrough(DialogSequence& sequence) {
    return runTool(*qobject_cast<QMacAzroApplication*>(QCoreApplication::instance())) == 0 && sequence.allWorked();
  }
  // The same, and the run did not take the fatal path.
  bool runsOnce(DialogSequence& sequence) { return runsThrough(sequence) && platform.exitStatuses.isEmpty(); }

  std::string stateFile() const { return directory.File("drive.state"); }
  std::string dataImage() const { return directory.File("data.img"); }

  azro::testing::TempDirectory directory;
  ScriptedPlatform platform;
  PausesPassAtOnce clock;

 private:
  const std::string registry;
  std::unique_ptr<azro::testing::DaemonProcess> daemon;
};
