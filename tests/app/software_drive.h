// The software drive in this process for the application's tests: one drive behind the library's
// loopback host, its firmware and fingerprint module on a test clock that the library's pauses
// advance at once, and helpers that prepare the drive through the library as a test needs it.
#pragma once

#include "app/azro_crypt_device.h"
#include "app/device_list.h"

#include "emulator/drive/drive_firmware.h"
#include "emulator/firmware/secure_session_firmware.h"
#include "loopback_host.h"
#include "emulator/module/module_clock.h"
#include "platform/clock.h"
#include "temp_directory.h"

#include "device/PTCommands.h"
#include "cObjectArray.h"
#include "device/cAZRODevice.h"

#include <azro/factory_pass_phrase.h>

#include <algorithm>
#include <atomic>
#include <poll.h>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <semaphore>
#include <vector>

// One clock for the library and the module, safe to use from any thread. A test may have it hold
// the thread that sleeps past a given time until the test lets it go on.
class TestClock final : public azro::platform::Clock, public azro::emulator::ModuleClock {
 public:
  TestClock() { azro::platform::InstallClock(this); }
  ~TestClock() override { azro::platform::InstallClock(nullptr); }
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  std::uint32_t Milliseconds() override { return now.load(); }
  // Looks once; when nothing is there the whole time passes at once.
  bool WaitReadable(int descriptor, std::uint32_t milliseconds) override {
    if (azro::platform::PollReadable(descriptor, 0)) return true;
    now += milliseconds;
    return false;
  }
  void Sleep(std::uint32_t milliseconds) override {
    sleeps += milliseconds;
    lastSleep = milliseconds;
    const std::uint32_t reached = now += milliseconds;
    std::uint32_t at = holdAt.load();
    if (at != 0 && reached >= at && holdAt.compare_exchange_strong(at, 0)) {
      held = true;
      resume.acquire();
      held = false;
    }
  }

  // The sleeping thread that first reaches the time stops there until resumed.
  void holdFrom(std::uint32_t time) { holdAt = time; }
  bool isHeld() const { return held; }
  void letGo() { resume.release(); }

  std::atomic<std::uint32_t> now{5000};
  std::atomic<std::uint32_t> lastSleep{0};
  std::atomic<std::uint64_t> sleeps{0};  // all the time slept

 private:
  std::atomic<std::uint32_t> holdAt{0};
  std::atomic<bool> held{false};
  std::binary_semaphore resume{0};
};

// A software drive with its fingerprint module; factory state unless prepared otherwise. The
// options say where its data disk lives; the edit changes what the registry shows of it.
class SoftwareDrive {
 public:
  explicit SoftwareDrive(azro::emulator::DriveOptions options = {}, azro::testing::LoopbackHost::RecordEdit edit = {}) {
    options.makeFirmware = [this](azro::emulator::DriveServices& services) {
      auto made = std::make_unique<azro::emulator::DriveFirmware>(services, clock);
      firmware = made.get();
      driveServices = &services;
      return made;
    };
    drive = &host.AddDrive(options, std::move(edit));
  }
  // The sessions over the drive go first.
  ~SoftwareDrive() { cleanDeviceList(); }
  SoftwareDrive(const SoftwareDrive&) = delete;
  SoftwareDrive& operator=(const SoftwareDrive&) = delete;

  azro::emulator::FingerprintModule& module() { return firmware->Module(); }
  azro::emulator::ModuleKnobs& knobs() { return firmware->Module().Knobs(); }

  // The drive's encryption mode as it keeps it: 0 DES, 1 Triple DES.
  int storedMode() {
    const auto mode = driveServices->State().Get(azro::emulator::kModeStateKey);
    return mode && !mode->empty() ? mode->front() : 0;
  }

  // The module's fingerprints now, in slot order of storage.
  const std::vector<azro::emulator::StoredFinger>& storedFingers() { return module().Store().Fingers(); }
  const azro::emulator::StoredFinger* stored(std::uint32_t slot) {
    for (const auto& finger : storedFingers())
      if (finger.slot == slot) return &finger;
    return nullptr;
  }

  // The first finger list the module sends after a login has stamped its configuration area
  // runs past its own end.
  void breakFingerListAfterLogin() {
    using Bytes = std::vector<std::uint8_t>;
    const Bytes unstamped = *module().Store().Area(3);
    auto stage = std::make_shared<int>(0);
    firmware->Session().SetModuleRequestHandler([this, stage, unstamped](std::span<const std::uint8_t> request) {
      constexpr std::uint8_t hostWrite = 0xAB;  // low byte of both write requests
      if (*stage == 1 && request.size() >= 2 && request[0] == hostWrite) {
        knobs().faults.replaceNextAnswer = Bytes{0, 0, 0x0D, 0x02, 3, 0, 0, 0};
        *stage = 2;
      }
      auto answer = module().Handle(request);
      if (*stage == 0 && *module().Store().Area(3) != unstamped) *stage = 1;
      return answer;
    });
  }

  // From now on, the slots whose fingerprints the module deletes, in the order deleted.
  std::shared_ptr<std::vector<std::uint32_t>> recordDeletions() {
    auto deleted = std::make_shared<std::vector<std::uint32_t>>();
    firmware->Session().SetModuleRequestHandler([this, deleted](std::span<const std::uint8_t> request) {
      const std::vector<azro::emulator::StoredFinger> before = storedFingers();
      auto answer = module().Handle(request);
      for (const auto& finger : before)
        if (!stored(finger.slot)) deleted->push_back(finger.slot);
      return answer;
    });
    return deleted;
  }

  // The module's next answer to an identify command is replaced by that status.
  void failNextIdentify(std::int16_t status) {
    firmware->Session().SetModuleRequestHandler([this, status](std::span<const std::uint8_t> request) {
      // A host write carrying an identify command: class 0, command 0x20A, status 0.
      constexpr std::uint8_t identifyHeader[]{0, 0, 0x0A, 0x02};
      if (std::search(request.begin(), request.end(), std::begin(identifyHeader), std::end(identifyHeader)) !=
          request.end()) {
        const auto bits = static_cast<std::uint16_t>(status);
        knobs().faults.replaceNextAnswer =
            std::vector<std::uint8_t>{std::uint8_t(bits & 0xFF), std::uint8_t(bits >> 8), 0x0A, 0x02};
      }
      return module().Handle(request);
    });
  }

  TestClock clock;
  azro::testing::LoopbackHost host;
  azro::emulator::EmulatedDrive* drive = nullptr;
  azro::emulator::DriveFirmware* firmware = nullptr;
  azro::emulator::DriveServices* driveServices = nullptr;  // the drive's memory, among others
};

// Stores a fingerprint of that finger on the connection without swipes; its slot, or -1.
inline std::int64_t storeFinger(PTSession* session, std::uint32_t finger) {
  std::uint8_t record[12]{};
  record[0] = sizeof record;
  std::memcpy(record + 4, &finger, sizeof finger);
  PTTemplateRef ref{};
  ref.kind = kPTTemplateRecord;
  ref.record = record;
  std::uint32_t slot = 0;
  if (!session || PTStoreFinger(session, &ref, &slot) != kPTOk) return -1;
  return slot;
}

inline bool setFingerBytes(PTSession* session, std::uint32_t slot, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> block(4 + data.size());
  const auto length = static_cast<std::uint32_t>(data.size());
  std::memcpy(block.data(), &length, 4);
  std::memcpy(block.data() + 4, data.data(), data.size());
  return session && PTSetFingerData(session, slot, reinterpret_cast<const PTDataBlock*>(block.data())) == kPTOk;
}

// A finger record's bytes, laid out by hand: rights, finger, two zero bytes, user id (little
// endian), eight date digits, the name and its NUL.
inline std::vector<std::uint8_t> recordBytes(int rights, int finger, std::int32_t userId, const char* date,
                                             const char* name) {
  std::vector<std::uint8_t> bytes(16, 0);
  bytes[0] = static_cast<std::uint8_t>(rights);
  bytes[1] = static_cast<std::uint8_t>(finger);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(userId) >> (8 * i));
  std::memcpy(bytes.data() + 8, date, 8);
  bytes.insert(bytes.end(), name, name + std::strlen(name) + 1);
  return bytes;
}

// A login of the library's own, beside the application's, to prepare the drive. The drive keeps
// one secure session: the application logs in after the preparation.
class PreparingLogin {
 public:
  explicit PreparingLogin(const char* passPhrase = azro::settings::kFactoryPassPhrase) {
    if (cAZRODevice::Enumerate(&drives)) drive = dynamic_cast<cAZRODevice*>(drives.GetAt(0));
    loggedIn = drive && drive->Authenticate(passPhrase);
  }

  PTSession* module() {
    if (!session && loggedIn) session = drive->OpenFingerprintSession();
    return session;
  }

  std::int64_t storeFinger(std::uint32_t finger) { return ::storeFinger(module(), finger); }
  bool setData(std::uint32_t slot, const std::vector<std::uint8_t>& data) {
    return setFingerBytes(module(), slot, data);
  }
  bool writeArea(std::uint16_t area, const std::vector<std::uint8_t>& data) {
    return module() && PTWriteAppData(session, area, static_cast<std::uint16_t>(data.size()), data.data()) == kPTOk;
  }

  cObjectArray drives;
  cAZRODevice* drive = nullptr;
  bool loggedIn = false;

 private:
  PTSession* session = nullptr;
};

// One user's record on one fingerprint, as a test lays it out.
struct UserRecord {
  int rights;
  int finger;
  std::int32_t userId;
  const char* date;  // "yyyyMMdd"
  const char* name;
};

// Stores one fingerprint with its record per entry, in order; false when the drive refused one.
inline bool storeUserRecords(PreparingLogin& login, std::initializer_list<UserRecord> records) {
  std::uint32_t finger = 700;
  for (const UserRecord& record : records) {
    const std::int64_t slot = login.storeFinger(finger++);
    if (slot < 0 || !login.setData(std::uint32_t(slot),
                                   recordBytes(record.rights, record.finger, record.userId, record.date, record.name)))
      return false;
  }
  return true;
}

// The one session of the drive list, logged in with that pass phrase (none: not logged in).
inline AZROcryptDevice* driveSession(const char* passPhrase = azro::settings::kFactoryPassPhrase) {
  getDeviceList();
  if (deviceList.size() != 1) return nullptr;
  AZROcryptDevice* session = deviceList.first();
  if (passPhrase && session->connectWithPassPhrase(QString::fromLatin1(passPhrase)) != AZROconnectOk) return nullptr;
  return session;
}

// The administrator's pass phrase of an initialised drive in these tests.
inline constexpr char adminPassPhrase[] = "Harbor-Maple-Cobalt-9034";

// Gives the drive the administrator's pass phrase: it no longer takes the factory one.
inline bool initialiseDrive() {
  PreparingLogin login;
  return login.loggedIn && login.drive->ChangePassPhrase(adminPassPhrase);
}

// A drive in factory state with its data disk in an image file of its own, and its session given the
// pass phrase the assistant chose: what the formatting works on. session is null when the login failed.
struct DriveToFormat {
  static constexpr char passPhrase[] = "Copper-Violet-Harbour-77";

  DriveToFormat() : drive(withImageIn(folder)), session(driveSession()) {
    if (session) session->passPhrase = QString::fromLatin1(passPhrase);
  }

  azro::testing::TempDirectory folder;
  SoftwareDrive drive;
  AZROcryptDevice* session;

 private:
  static azro::emulator::DriveOptions withImageIn(const azro::testing::TempDirectory& folder) {
    azro::emulator::DriveOptions options;
    options.dataImagePath = folder.File("data.img");
    return options;
  }
};
