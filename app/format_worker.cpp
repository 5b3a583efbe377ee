#include "app/format_worker.h"

#include "app/azro_crypt_device.h"
#include "app/azro_events.h"
#include "app/drive_text.h"
#include "app/resource_paths.h"
#include "app/secret_text.h"

#include "device/cAZRODevice.h"
#include "device/cSCSIDiskDevice.h"
#include "platform/clock.h"
#include "platform/disk_watch.h"

#include <QDebug>
#include <cstdlib>

namespace disks = azro::platform::disks;

namespace {

const QString volumeIconName = QStringLiteral(".VolumeIcon.icns");

}  // namespace

FormatWorkerThread::FormatWorkerThread(QObject* receiver, cAZRODevice* device, const QString* passPhrase, int modeCode)
    : AZROcryptWorkerThread(receiver), device(device), passPhrase(passPhrase), modeCode(modeCode) {}

FormatWorkerThread::~FormatWorkerThread() = default;

void FormatWorkerThread::run() {
  post(std::make_unique<AZROstepEvent>(AZROstepSetup));
  handleDiskAppear = true;
  bsdName.clear();
  errorText.clear();

  formatOk = setModeAndPassPhrase();
  if (formatOk) {
    // The unlock gives the disk description back: the serial is copied first.
    driveSerial = device->mDiskInfo ? device->mDiskInfo->mSerial : std::string();
    post(std::make_unique<AZROstepEvent>(AZROstepDiskWatch));
    diskWatch = disks::DiskWatch::Start();
    if (diskWatch)
      formatDisk();
    else
      fail(QString());
    diskWatch.reset();
  }

  bsdName.clear();
  if (formatOk)
    post(std::make_unique<AZROdoneEvent>(0));
  else
    post(std::make_unique<AZROformatFailedEvent>(errorText));
}

bool FormatWorkerThread::setModeAndPassPhrase() {
  // A pass phrase the drive cannot store as it is never reaches it, and the drive stays as it was.
  std::optional<QByteArray> bytes = driveBytes(*passPhrase);
  if (!bytes) return false;
  const bool changed = device->SetEncryptionMode(modeCode) && device->ChangePassPhrase(bytes->constData());
  wipeText(*bytes);
  return changed;
}

void FormatWorkerThread::formatDisk() {
  // Whether the drive took the unlock shows in whether its disk appears.
  device->Unlock();
  post(std::make_unique<AZROstepEvent>(AZROstepWaitDisk));
  if (!waitForDisk()) {
    fail(tr("The drive could not be unlocked."));
    return;
  }

  post(std::make_unique<AZROstepEvent>(AZROstepFormat));
  const std::unique_ptr<DiskTools> tools = diskToolsFor(bsdName);
  const DiskStepResult partitioned = attempt([&tools] { return tools->createPartition(); });
  if (partitioned.outcome != DiskStepResult::Done) {
    failToLaunch(partitioned);
    return;
  }
  qDebug("partition created");
  const DiskStepResult formatted =
      attempt([&tools] { return tools->formatPartition(QString::fromLatin1(volumeLabel)); });
  if (formatted.outcome != DiskStepResult::Done) {
    failToLaunch(formatted);
    return;
  }
  qDebug("partition formatted");

  qDebug("will mount vol");
  qDebug().noquote() << QStringLiteral("drive mounted :%1").arg(tools->mountVolume());
  // A volume without its icon is still a formatted drive.
  attempt([this, &tools] { return copyVolumeIcon(*tools); });
  // An ejection reported by now still fails the format.
  takeDiskEvents(0);
}

bool FormatWorkerThread::waitForDisk() {
  azro::platform::Clock& clock = azro::platform::CurrentClock();
  const std::uint32_t start = clock.Milliseconds();
  while (handleDiskAppear) {
    const std::uint32_t elapsed = clock.Milliseconds() - start;
    if (elapsed >= diskAppearWaitMs) return false;
    takeDiskEvents(diskAppearWaitMs - elapsed);
  }
  return true;
}

void FormatWorkerThread::takeDiskEvents(std::uint32_t milliseconds) {
  for (const disks::DiskEvent& event : diskWatch->Wait(milliseconds)) {
    if (event.kind == disks::DiskEvent::Kind::Appeared)
      diskAppeared(event.name, event.wholeDisk);
    else
      diskEjected(event.name);
  }
}

void FormatWorkerThread::diskAppeared(const std::string& name, bool wholeDisk) {
  char* found = cSCSIDiskDevice::FindBsdNameBySerial(driveSerial.c_str());
  if (!found) return;
  bsdName = found;
  std::free(found);
  if (!disks::BelongsToDisk(name, bsdName)) return;
  qDebug("diskAppeared %s: handleDiskAppear[%i]", name.c_str(), handleDiskAppear ? 1 : 0);
  if (handleDiskAppear && wholeDisk) handleDiskAppear = false;
}

void FormatWorkerThread::diskEjected(const std::string& name) {
  if (bsdName.empty() || !disks::BelongsToDisk(name, bsdName)) return;
  fail(tr("The AZRO drive was ejected during formatting."));
}

template <typename Step>
DiskStepResult FormatWorkerThread::attempt(Step step) {
  DiskStepResult outcome;
  for (int i = 0; i < formatAttempts; ++i) {
    // An ejection seen before a later failure gives way to that failure's text.
    takeDiskEvents(0);
    outcome = step();
    if (outcome.outcome != DiskStepResult::Failed) break;
    azro::platform::CurrentClock().Sleep(formatRetryPauseMs);
  }
  return outcome;
}

void FormatWorkerThread::fail(const QString& text) {
  formatOk = false;
  errorText = text;
}

void FormatWorkerThread::failToLaunch(const DiskStepResult& outcome) {
  QString text = tr("The formatting task could not be launched properly.");
  if (!outcome.reason.isEmpty()) {
    // The service's words are a sentence of their own, before the request to replug that follows.
    text += QLatin1Char('\n') + outcome.reason;
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
  }
  fail(text);
}

DiskStepResult FormatWorkerThread::copyVolumeIcon(DiskTools& tools) {
  const DiskStepResult copied = tools.copyToVolumeRoot(driveIconPath(), volumeIconName);
  if (copied.outcome != DiskStepResult::Done) {
    qDebug("COULD NOT COPY ICON");
    return copied;
  }
  // Linux file browsers read the icon file itself: there is no custom-icon flag to set and no
  // browser to tell.
  qDebug("custom-icon flag and file-browser update: nothing to do on this system");
  qDebug("icon copied");
  return copied;
}
