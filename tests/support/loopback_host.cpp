/*
 * Serves software and scripted drives to the library through the DriveHost interface, installed
 * for the host's lifetime. Each drive lives in a shared Slot indexed by order of addition.
 * PublishedDrives gives each record the socket path "loopback:<index>", and Connect parses that
 * path back to the slot. The link it returns appends every call to a shared list, then answers
 * from the software drive's connection or from the scripted responder. Additions and publications
 * reach watches through eventfds that Watchers signals under its mutex.
 */
#include "loopback_host.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace azro::testing {

// Holds either a software drive with an optional record edit, or a scripted record with its
// responder. PublishedDrives and LoopbackLink tell the two apart by whether drive is set.
struct LoopbackHost::Slot {
  std::unique_ptr<emulator::EmulatedDrive> drive;
  RecordEdit edit;
  wire::RegistryRecord scriptedRecord;
  Responder responder;
};

// The descriptors of the live watches; a publication may come on any thread.
struct LoopbackHost::Watchers {
  std::mutex mutex;
  std::vector<int> descriptors;

  // Adds one to each eventfd counter. Several signals before a Clear add up to a single readable
  // count.
  void Signal() {
    std::lock_guard lock(mutex);
    for (int fd : descriptors) ::eventfd_write(fd, 1);
  }
};

namespace {

constexpr char kLoopbackPrefix[] = "loopback:";

class LoopbackWatch final : public platform::PublicationWatch {
 public:
  explicit LoopbackWatch(std::shared_ptr<LoopbackHost::Watchers> watchers)
      : mWatchers(std::move(watchers)), mFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    std::lock_guard lock(mWatchers->mutex);
    mWatchers->descriptors.push_back(mFd);
  }
  ~LoopbackWatch() override {
    {
      std::lock_guard lock(mWatchers->mutex);
      std::erase(mWatchers->descriptors, mFd);
    }
    ::close(mFd);
  }
  LoopbackWatch(const LoopbackWatch&) = delete;
  LoopbackWatch& operator=(const LoopbackWatch&) = delete;

  int Descriptor() const override { return mFd; }
  void Clear() override {
    // Reading the eventfd resets its counter to zero, so the descriptor stops being readable until
    // the next Signal.
    eventfd_t count = 0;
    ::eventfd_read(mFd, &count);
  }

 private:
  std::shared_ptr<LoopbackHost::Watchers> mWatchers;
  int mFd;
};

class LoopbackLink final : public platform::DriveLink {
 public:
  LoopbackLink(std::shared_ptr<LoopbackHost::Slot> slot, std::size_t index,
               std::shared_ptr<std::vector<RecordedCall>> calls)
      : mSlot(std::move(slot)), mIndex(index), mCalls(std::move(calls)) {
    // Only software drives get a connection; scripted slots answer through the responder.
    if (mSlot->drive) mConnection = mSlot->drive->Connect();
  }

  bool Call(const wire::CallFrame& call, wire::AnswerFrame& answer) override {
    // Records the call before answering, so Calls shows it even if the responder throws.
    mCalls->push_back({mIndex, call});
    answer = mConnection ? mConnection->Call(call) : mSlot->responder(call);
    return true;
  }

 private:
  // The drive's connection goes before the drive it belongs to.
  std::shared_ptr<LoopbackHost::Slot> mSlot;
  std::size_t mIndex;
  std::shared_ptr<std::vector<RecordedCall>> mCalls;
  std::unique_ptr<emulator::DriveConnection> mConnection;
};

}  // namespace

LoopbackHost::LoopbackHost() : mWatchers(std::make_shared<Watchers>()) { platform::InstallDriveHost(this); }

LoopbackHost::~LoopbackHost() { platform::InstallDriveHost(nullptr); }

emulator::EmulatedDrive& LoopbackHost::AddDrive(emulator::DriveOptions options, RecordEdit edit) {
  auto slot = std::make_shared<Slot>();
  slot->drive = std::make_unique<emulator::EmulatedDrive>(std::move(options));
  slot->edit = std::move(edit);
  // The listener holds its own share of Watchers, so it does not depend on the host for that
  // object.
  slot->drive->SetPublicationListener([watchers = mWatchers] { watchers->Signal(); });
  mSlots.push_back(slot);
  mWatchers->Signal();
  return *slot->drive;
}

void LoopbackHost::AddScriptedDrive(wire::RegistryRecord record, Responder responder) {
  auto slot = std::make_shared<Slot>();
  slot->scriptedRecord = std::move(record);
  slot->responder = std::move(responder);
  mSlots.push_back(slot);
  mWatchers->Signal();
}

std::vector<wire::RegistryRecord> LoopbackHost::PublishedDrives() {
  std::vector<wire::RegistryRecord> records;
  for (std::size_t i = 0; i < mSlots.size(); ++i) {
    const Slot& slot = *mSlots[i];
    wire::RegistryRecord record = slot.drive ? slot.drive->Publication() : slot.scriptedRecord;
    if (slot.edit) slot.edit(record);
    // The path carries only the index: the third drive added gets "loopback:2", which Connect
    // turns back into slot 2.
    record.socketPath = kLoopbackPrefix + std::to_string(i);
    records.push_back(std::move(record));
  }
  return records;
}

std::unique_ptr<platform::DriveLink> LoopbackHost::Connect(const wire::RegistryRecord& drive) {
  const std::string& path = drive.socketPath;
  if (!path.starts_with(kLoopbackPrefix)) return nullptr;
  // sizeof counts the prefix's terminating null, hence the -1, leaving the digits after
  // "loopback:". std::stoul throws if no digits follow.
  const std::size_t index = std::stoul(path.substr(sizeof kLoopbackPrefix - 1));
  if (index >= mSlots.size()) return nullptr;
  // Counts only paths that resolved to a slot.
  ++mConnectionsMade;
  // The link shares the slot and the call list, so both stay alive for as long as the link does.
  return std::make_unique<LoopbackLink>(mSlots[index], index, mCalls);
}

std::unique_ptr<platform::PublicationWatch> LoopbackHost::WatchPublications() {
  return std::make_unique<LoopbackWatch>(mWatchers);
}

void LoopbackHost::NotifyChange() { mWatchers->Signal(); }

std::vector<wire::KernelRequest> LoopbackHost::Commands() const {
  std::vector<wire::KernelRequest> requests;
  for (const auto& recorded : *mCalls) {
    if (recorded.call.selector != wire::Selector::Command) continue;
    // Decodes only the first kKernelRequestSize bytes of each Command payload. Calls with any
    // other selector are skipped.
    auto request = wire::DecodeRequest(std::span(recorded.call.payload).first(wire::kKernelRequestSize));
    if (!request) throw std::runtime_error("the library sent an undecodable request");
    requests.push_back(*request);
  }
  return requests;
}

wire::RegistryRecord ScriptedRecord(const std::string& bsdName, const std::string& serial) {
  wire::RegistryRecord record;
  record.serviceClass = "com_Velmo_ScsiType00";
  record.usbSerial = serial;
  record.media = {bsdName};
  return record;
}

wire::AnswerFrame CommandAnswer(std::uint8_t status, const std::vector<std::uint8_t>& data) {
  wire::KernelReply reply;
  reply.status = status;
  const auto encoded = wire::EncodeReply(reply);
  // The payload holds the encoded reply bytes first, then the data bytes appended after them.
  wire::AnswerFrame answer{wire::kReturnSuccess, {encoded.begin(), encoded.end()}};
  answer.payload.insert(answer.payload.end(), data.begin(), data.end());
  return answer;
}

}  // namespace azro::testing
