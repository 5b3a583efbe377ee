// The last work of the initialisation assistant, on the session's worker thread: the drive gets the
// chosen encryption mode and pass phrase and is unlocked; the data disk it then presents is
// partitioned (one DOS partition), formatted FAT32 with the label "AZRO", made reachable and given
// the drive icon. Steps and outcome go to the receiver as events.
#pragma once

#include "app/disk_tools.h"
#include "app/worker_thread.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string>

class cAZRODevice;

namespace azro::platform::disks {
class DiskWatch;
}  // namespace azro::platform::disks

// The label formatting gives the drive's data disk.
constexpr char volumeLabel[] = "AZRO";

// How long the drive is given to present its data disk after unlocking.
constexpr std::uint32_t diskAppearWaitMs = 30000;
// Each disk tool and the icon get this many attempts, with this pause after each failed one.
constexpr int formatAttempts = 20;
constexpr std::uint32_t formatRetryPauseMs = 5000;

class FormatWorkerThread final : public AZROcryptWorkerThread {
  Q_OBJECT

 public:
  // The pass phrase is the session's own, read once on the worker thread; modeCode is
  // AZROmodeDES or AZROmodeTripleDES. The drive is not retained.
  FormatWorkerThread(QObject* receiver, cAZRODevice* device, const QString* passPhrase, int modeCode);
  ~FormatWorkerThread() override;

 protected:
  // Posts AZROeventStep AZROstepSetup, AZROstepDiskWatch, AZROstepWaitDisk and AZROstepFormat as
  // it gets there, then AZROeventDone (0) or AZROeventFormatFailed with the error text.
  void run() override;

 private:
  bool setModeAndPassPhrase();
  // From the unlock to the volume icon, once the disk watch runs.
  void formatDisk();
  // Until the drive's whole data disk appeared (true) or the time passed.
  bool waitForDisk();
  // Handles what the watch reports within that time.
  void takeDiskEvents(std::uint32_t milliseconds);
  void diskAppeared(const std::string& name, bool wholeDisk);
  void diskEjected(const std::string& name);
  // Up to formatAttempts calls of the step, pausing after each failed one; a refused step is not
  // tried again. Its last outcome.
  template <typename Step>
  DiskStepResult attempt(Step step);
  void fail(const QString& text);
  // The partitioning or formatting failed for good: the reason, when one was given, follows the text.
  void failToLaunch(const DiskStepResult& outcome);
  DiskStepResult copyVolumeIcon(DiskTools& tools);

  cAZRODevice* const device;
  const QString* const passPhrase;
  const int modeCode;
  std::string driveSerial;

  // One run's state, set anew when it starts.
  std::unique_ptr<azro::platform::disks::DiskWatch> diskWatch;
  bool handleDiskAppear = true;  // the first appearance of the whole disk ends the wait
  std::string bsdName;           // the drive's whole disk, from the latest lookup by serial
  QString errorText;
  bool formatOk = false;
};
