/*
 * Implements the emulated drive around DriveCore, which owns the options, persistent state,
 * firmware and both disks. It presents the configuration disk until the firmware asks to unlock,
 * and the data disk after that. Every SCSI command, from a Connection after its handshake or from
 * Execute directly, runs under the core's mutex against the presented disk and the fault knobs. An
 * unlock, or a replug of an unlocked drive, calls the publication listener only after the mutex is
 * released. EmulatedDrive is a thin pimpl over DriveCore.
 */
#include "emulator/drive/emulated_drive.h"

#include <exception>
#include <mutex>
#include <stdexcept>

#include "emulator/core/configuration_disk.h"
#include "emulator/core/data_disk.h"
#include "emulator/core/handshake_check.h"
#include "emulator/drive/scsi_target.h"
#include "emulator/drive/drive_firmware.h"
#include "emulator/core/sense_data.h"

namespace azro::emulator {
namespace {

constexpr char kServiceClass[] = "com_Velmo_ScsiType00";

wire::AnswerFrame Answer(std::int32_t code) { return {code, {}}; }

// Everything the drive is; every member below the constructor is guarded by `mutex`, except the fault knobs,
// which the owner sets between commands.
struct DriveCore final : DriveServices {
  // Members are initialised in declaration order: options, then state from statePath, then the
  // firmware with *this as its services, then the configuration disk over that firmware.
  explicit DriveCore(DriveOptions driveOptions)
      : options(std::move(driveOptions)),
        state(options.statePath),
        firmware(options.makeFirmware ? options.makeFirmware(*this) : std::make_unique<DriveFirmware>(*this)),
        configurationDisk(state, CheckedFirmware()),
        dataDisk(OpenDataDisk(options.dataImagePath, options.dataBlocks)) {
    state.CheckKeys();  // every part has declared its keys by now
    // Runs after CheckKeys and before any command is served; an exception from it leaves the
    // EmulatedDrive constructor.
    if (options.prepareMemory) options.prepareMemory(state);
  }

  StateStore& State() override { return state; }
  // Only records the request; Execute turns it into an unlock once the command that raised it has
  // finished.
  void Unlock() override { unlockRequested = true; }

  PacketFirmware& CheckedFirmware() {
    if (!firmware) throw std::invalid_argument("the firmware factory made no firmware");
    return *firmware;
  }

  SectorDisk& PresentedDisk() { return unlocked ? *dataDisk : static_cast<SectorDisk&>(configurationDisk); }

  // The caller holds `mutex`.
  wire::RegistryRecord CurrentPublication() const {
    wire::RegistryRecord record;
    record.serviceClass = kServiceClass;
    record.usbSerial = options.identity.usbSerial;
    record.guid = options.identity.guid;
    if (unlocked) {
      record.media = {options.identity.dataBsdName};
      record.dataImagePath = options.dataImagePath;
    } else {
      record.media = {options.identity.configBsdName};
    }
    return record;
  }

  void Notify(std::unique_lock<std::mutex>& lock) {
    // The listener is copied while locked and called unlocked, so a listener that calls
    // Publication() does not deadlock on the non-recursive mutex.
    std::function<void()> notify = listener;
    lock.unlock();
    if (notify) notify();
  }

  wire::AnswerFrame Command(const wire::CallFrame& call) {
    const auto& payload = call.payload;
    const auto request = wire::DecodeCommandPayload(payload);
    if (!request) return Answer(wire::kReturnBadArgument);

    // The payload bytes after the first kKernelRequestSize go to the drive as data-out.
    const CommandAnswer answer = Execute(*request, std::span(payload).subspan(wire::kKernelRequestSize));
    // Once decoded, a command always answers kReturnSuccess at frame level; SCSI failures travel
    // inside the encoded reply.
    wire::AnswerFrame frame{wire::kReturnSuccess, {}};
    const auto reply = wire::EncodeReply(answer.reply);
    frame.payload.assign(reply.begin(), reply.end());
    if (request->direction == wire::Direction::FromDevice) {
      frame.payload.insert(frame.payload.end(), answer.dataIn.begin(), answer.dataIn.end());
    }
    return frame;
  }

  CommandAnswer Execute(const wire::KernelRequest& request, std::span<const std::uint8_t> dataOut) {
    std::unique_lock lock(mutex);
    CommandAnswer answer;
    try {
      answer = ExecuteScsiCommand(request, dataOut, PresentedDisk(), faults);
    } catch (const std::exception&) {
      answer = {CheckConditionReply(kSenseInternalFailure), {}};
    }
    // A request while already unlocked is dropped, and the flag is cleared after every command so
    // it never carries into the next.
    const bool unlocking = unlockRequested && !unlocked;
    unlockRequested = false;
    if (unlocking) {
      unlocked = true;
      // Notify releases the lock, so nothing after this may touch guarded members.
      Notify(lock);
    }
    return answer;
  }

  // Declared before the firmware, which may already use the drive's services while it is made.
  DriveOptions options;
  FaultKnobs faults;
  bool unlocked = false;
  bool unlockRequested = false;
  std::function<void()> listener;
  mutable std::mutex mutex;
  StateStore state;
  std::unique_ptr<PacketFirmware> firmware;
  ConfigurationDisk configurationDisk;
  std::unique_ptr<SectorDisk> dataDisk;
};

// One user-client connection: closed until a handshake is accepted.
class Connection final : public DriveConnection {
 public:
  explicit Connection(DriveCore& drive) : mDrive(drive) {}

  wire::AnswerFrame Call(const wire::CallFrame& call) override {
    switch (call.selector) {
      case wire::Selector::Handshake: return Handshake(call.payload);
      case wire::Selector::Close:
        // Close takes no payload; a non-empty one is rejected and the connection stays open.
        if (!call.payload.empty()) return Answer(wire::kReturnBadArgument);
        mOpen = false;
        return Answer(wire::kReturnSuccess);
      case wire::Selector::Command:
        if (!mOpen) return Answer(wire::kReturnNotOpen);
        return mDrive.Command(call);
    }
    return Answer(wire::kReturnBadArgument);
  }

 private:
  wire::AnswerFrame Handshake(const std::vector<std::uint8_t>& record) {
    if (record.size() != wire::kHandshakeSize) return Answer(wire::kReturnBadArgument);
    // With refuseHandshake set, every handshake fails whatever the record holds, and a refused
    // handshake also closes a connection that was open.
    bool refuseAll;
    {
      std::lock_guard lock(mDrive.mutex);
      refuseAll = mDrive.faults.refuseHandshake;
    }
    mOpen = !refuseAll && HandshakeAccepted(record);
    return Answer(mOpen ? wire::kReturnSuccess : wire::kReturnRefused);
  }

  DriveCore& mDrive;
  bool mOpen = false;
};

}  // namespace

struct EmulatedDrive::Impl {
  explicit Impl(DriveOptions options) : core(std::move(options)) {}
  DriveCore core;
};

EmulatedDrive::EmulatedDrive(DriveOptions options) : mImpl(std::make_unique<Impl>(std::move(options))) {}

EmulatedDrive::~EmulatedDrive() = default;

// The connection holds a reference to the core, which is why it must be destroyed before the
// drive.
std::unique_ptr<DriveConnection> EmulatedDrive::Connect() { return std::make_unique<Connection>(mImpl->core); }

CommandAnswer EmulatedDrive::Execute(const wire::KernelRequest& request, std::span<const std::uint8_t> dataOut) {
  return mImpl->core.Execute(request, dataOut);
}

wire::RegistryRecord EmulatedDrive::Publication() const {
  std::lock_guard lock(mImpl->core.mutex);
  return mImpl->core.CurrentPublication();
}

void EmulatedDrive::SetPublicationListener(std::function<void()> listener) {
  std::lock_guard lock(mImpl->core.mutex);
  mImpl->core.listener = std::move(listener);
}

FaultKnobs& EmulatedDrive::Faults() { return mImpl->core.faults; }

bool EmulatedDrive::IsUnlocked() const {
  std::lock_guard lock(mImpl->core.mutex);
  return mImpl->core.unlocked;
}

void EmulatedDrive::Replug() {
  std::unique_lock lock(mImpl->core.mutex);
  const bool wasUnlocked = mImpl->core.unlocked;
  mImpl->core.unlocked = false;
  mImpl->core.unlockRequested = false;
  // The firmware reset runs under the mutex, so no command overlaps it; the listener fires only if
  // the drive was unlocked, because a locked drive's publication does not change.
  mImpl->core.firmware->Reset();
  if (wasUnlocked) mImpl->core.Notify(lock);
}

}  // namespace azro::emulator
