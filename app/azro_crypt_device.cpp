#include "app/azro_crypt_device.h"

#include "app/azro_crypt_user.h"
#include "app/communication_failure.h"
#include "app/configuration_area.h"
#include "app/connect_worker.h"
#include "app/device_list.h"
#include "app/drive_text.h"
#include "app/enrollment_worker.h"
#include "app/format_worker.h"
#include "app/gui_thread.h"
#include "app/secret_text.h"

#include "device/PTCommands.h"
#include "device/cAZRODevice.h"

#include <azro/factory_pass_phrase.h>

#include <QDebug>
#include <array>
#include <cstring>
#include <vector>

namespace {

// The code each session state goes out as.
constexpr std::array<std::uint8_t, 4> sessionStateCodes{0, 10, 12, 14};

// Whether the drive still shows itself: a refused login and a drive that has gone look alike
// to the library.
bool driveStillThere(cAZRODevice* device) {
  if (!device->mDiskInfo) return false;
  cDiskDevice* disk = cDiskDevice::CreateFromInfo(device->mDiskInfo);
  if (!disk) return false;
  const DiskKind kind = cAZRODevice::DetectDiskKind(disk);
  disk->Release();
  return kind != kDiskKindUnknown;
}

// A record as the module's data block: its length, then its bytes.
class RecordBlock {
 public:
  explicit RecordBlock(std::span<const std::uint8_t> stored) {
    const auto length = static_cast<std::uint32_t>(stored.size());
    std::memcpy(bytes.data(), &length, sizeof length);
    std::memcpy(bytes.data() + sizeof length, stored.data(), stored.size());
  }
  const PTDataBlock* block() const { return reinterpret_cast<const PTDataBlock*>(bytes.data()); }

 private:
  alignas(PTDataBlock) std::array<std::uint8_t, sizeof(std::uint32_t) + FingerRecord::capacity> bytes{};
};

// One entry of the module's finger list, copied out of the connection's work buffer.
struct ListedFinger {
  unsigned slot;
  bool empty;
  FingerRecord record;
};

// What a session answers once the fatal path was taken.
const QMap<unsigned, FingerRecord> noFingers;
const QMap<AZROuserId, AZROcryptUser*> noUsers;

}  // namespace

AZROcryptDevice::AZROcryptDevice(cAZRODevice* device) : device(device) { device->AddRef(); }

AZROcryptDevice::~AZROcryptDevice() {
  // The stuck worker may still be using the drive, the users and the pass phrase.
  if (abandoned || !endWorker()) return;
  deleteUsers();
  wipeText(passPhrase);
  device->Release();
}

bool AZROcryptDevice::claimDrive() { return !onGuiThread() || endWorker(); }

void AZROcryptDevice::setSessionState(int state) {
  if (state < 0 || state >= static_cast<int>(sessionStateCodes.size())) return;
  if (!claimDrive()) return;
  device->SetSessionState(sessionStateCodes[static_cast<std::size_t>(state)]);
}

void AZROcryptDevice::setUnlockOnClose() { unlockOnClose = true; }

int AZROcryptDevice::connectWithPassPhrase(const QString& passPhrase) {
  if (!claimDrive()) return AZROconnectFailure;
  // Text the drive cannot store is none of its pass phrases: it is refused without being sent.
  std::optional<QByteArray> bytes = driveBytes(passPhrase);
  if (!bytes) return AZROconnectRejected;
  const bool accepted = device->Authenticate(bytes->constData());
  wipeText(*bytes);
  if (!accepted) return driveStillThere(device) ? AZROconnectRejected : AZROconnectFailure;

  tfmSession = device->OpenFingerprintSession();
  if (!tfmSession) return AZROconnectFailure;

  std::uint16_t length = 0;
  std::uint8_t* area = nullptr;
  if (PTReadAppData(tfmSession, configurationArea, &length, &area) != kPTOk || !area) return AZROconnectFailure;
  stampConfigurationWord({area, length});
  if (PTWriteAppData(tfmSession, configurationArea, length, area) != kPTOk) return AZROconnectFailure;
  return AZROconnectOk;
}

const QMap<unsigned, FingerRecord>& AZROcryptDevice::fingerList() {
  if (!fingersLoaded && !loadFingerList()) return noFingers;
  return fingers;
}

bool AZROcryptDevice::loadFingerList() {
  if (!claimDrive()) return false;
  std::uint8_t* list = nullptr;
  if (PTFingerList(tfmSession, &list) != kPTOk || !list) {
    qDebug("PTFingerList failed");
    failure();
    return false;
  }

  // The answer lies in the connection's work buffer, which the deletes below reuse.
  std::vector<ListedFinger> listed;
  const std::uint32_t count = azro::device::FingerListCount(list);
  const std::uint8_t* entry = list + 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    PTFingerListEntry read{};
    entry = azro::device::ReadFingerListEntry(entry, &read);
    listed.push_back({read.slot, read.length == 0, FingerRecord::fromStored({read.data, read.length})});
  }

  for (const ListedFinger& finger : listed) {
    if (!finger.empty) {
      fingers.insert(finger.slot, finger.record);
    } else if (!deleteFinger(finger.slot)) {
      return false;
    }
  }
  fingersLoaded = true;
  return true;
}

bool AZROcryptDevice::deleteFinger(unsigned slot) {
  const PTResult result = PTDeleteFinger(tfmSession, slot);
  fingers.remove(slot);
  if (result == kPTOk) return true;
  qDebug().noquote() << QStringLiteral("PTDeleteFinger %1 failed %2").arg(slot).arg(result);
  failure();
  return false;
}

bool AZROcryptDevice::setFingerData(unsigned slot, const FingerRecord* record) {
  if (!claimDrive()) return false;
  if (!record) return deleteFinger(slot);

  const RecordBlock block(record->stored());
  if (PTSetFingerData(tfmSession, slot, block.block()) != kPTOk) {
    failure();
    return false;
  }
  fingers.insert(slot, FingerRecord::fromStored(record->stored()));
  return true;
}

const QMap<AZROuserId, AZROcryptUser*>& AZROcryptDevice::users() {
  deleteUsers();
  if (!fingersLoaded && !loadFingerList()) return noUsers;
  for (auto it = fingers.cbegin(); it != fingers.cend(); ++it) {
    const FingerRecord& record = it.value();
    const AZROuserId userId = record.userId();
    if (AZROcryptUser* user = userMap.value(userId))
      user->addFingerRecord(static_cast<int>(it.key()), record);
    else
      userMap.insert(userId, new AZROcryptUser(this, static_cast<int>(it.key()), record));
  }
  return userMap;
}

void AZROcryptDevice::deleteUsers() {
  qDeleteAll(userMap);
  userMap.clear();
}

void AZROcryptDevice::startConnect(QObject* receiver, const QString& passPhrase) {
  if (!endWorker()) return;
  worker = new ConnectWorkerThread(receiver, this, passPhrase);
  worker->start();
}

bool AZROcryptDevice::startEnrollment(QObject* receiver) {
  if (!fingersLoaded && !loadFingerList()) return false;
  if (fingers.size() >= moduleFingerCapacity) return false;
  if (!endWorker()) return false;
  worker = new EnrollmentWorkerThread(receiver, tfmSession);
  worker->start();
  return true;
}

void AZROcryptDevice::startFormat(QObject* receiver) {
  if (!endWorker()) return;
  const int modeCode = encryptionMode == 0 ? AZROmodeDES : AZROmodeTripleDES;
  worker = new FormatWorkerThread(receiver, device, &passPhrase, modeCode);
  worker->start();
}

void AZROcryptDevice::stopWorker() { endWorker(); }

void AZROcryptDevice::resetDevice(bool removeUsers) {
  if (!endWorker()) return;
  if (removeUsers) {
    // Loaded first, so that an unreadable list is told apart from a drive without users.
    if (!fingersLoaded && !loadFingerList()) return;
    // In ascending order of user id.
    const auto everyUser = users();
    for (AZROcryptUser* user : everyUser) {
      if (!user->removeFromDevice()) return;
    }
  }
  if (!device->SetEncryptionMode(AZROmodeDES) || !device->ChangePassPhrase(azro::settings::kFactoryPassPhrase))
    failure();
}

bool AZROcryptDevice::endWorker() {
  if (abandoned) return false;
  if (!worker || stoppingWorker) return true;
  stoppingWorker = true;
  // Also when it has ended: taking its receiver lock orders its last post before the delete.
  worker->detachReceiver();
  if (!worker->waitForEnd(workerStopWaitMs)) {
    worker->terminate();
    if (!worker->waitForEnd(workerStopWaitMs)) {
      // A thread that still runs is never deleted, nor anything it may be using: its
      // object and this session are left behind.
      worker = nullptr;
      stoppingWorker = false;
      abandoned = true;
      failure();
      return false;
    }
  }
  delete worker;
  worker = nullptr;
  stoppingWorker = false;
  return true;
}

bool AZROcryptDevice::close() {
  if (closed) return false;
  closed = true;
  // Whether or not the module connection is open yet: a login worker may still be using the
  // session, which is deleted after closing. Nothing is sent past a worker that would not stop.
  if (abandoned) return true;
  if (!endWorker()) return false;
  setSessionState(AZROsessionClosed);
  if (unlockOnClose) device->Unlock();
  return true;
}

void AZROcryptDevice::failure() {
  QString text;
  QString informativeText;
  communicationFailure(text, informativeText);
}

void AZROcryptDevice::communicationFailure(QString& text, QString& informativeText) {
  if (!onGuiThread()) {
    workerFailure = true;
    return;
  }
  if (failureReported) return;
  failureReported = true;
  // In the program this does not return; the sessions, this one among them, are gone.
  communicationFailurePath().take(text, informativeText, [] { cleanDeviceList(); });
}

bool AZROcryptDevice::takeWorkerFailure() { return workerFailure.exchange(false); }
