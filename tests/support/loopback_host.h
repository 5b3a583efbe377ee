// In-process drives for the library's tests: software drives (and, for byte checks the software drive
// cannot reach, scripted drives) served through the library's DriveHost seam, every call recorded.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "emulator/drive/emulated_drive.h"
#include "platform/drive_host.h"

namespace azro::testing {

struct RecordedCall {
  std::size_t drive = 0;  // index of the drive, in the order drives were added
  wire::CallFrame call;
};

class LoopbackHost final : public platform::DriveHost {
 public:
  using Responder = std::function<wire::AnswerFrame(const wire::CallFrame&)>;
  using RecordEdit = std::function<void(wire::RegistryRecord&)>;

  // Puts itself in place as the library's drive host; the destructor restores the default one.
  LoopbackHost();
  ~LoopbackHost() override;
  LoopbackHost(const LoopbackHost&) = delete;
  LoopbackHost& operator=(const LoopbackHost&) = delete;

  // A software drive; `edit` changes what the registry shows of it (e.g. no BSD name).
  emulator::EmulatedDrive& AddDrive(emulator::DriveOptions options = {}, RecordEdit edit = {});
  // A drive that answers every call through the responder.
  void AddScriptedDrive(wire::RegistryRecord record, Responder responder);

  std::vector<wire::RegistryRecord> PublishedDrives() override;
  std::unique_ptr<platform::DriveLink> Connect(const wire::RegistryRecord& drive) override;
  // Told of every publication of its software drives, and of NotifyChange.
  std::unique_ptr<platform::PublicationWatch> WatchPublications() override;
  // For a test whose record edit now shows something else: the watches learn of it.
  void NotifyChange();

  const std::vector<RecordedCall>& Calls() const { return *mCalls; }
  // The command requests sent so far, decoded, with the data bytes that went to the drive.
  std::vector<wire::KernelRequest> Commands() const;
  void ClearCalls() { mCalls->clear(); }
  std::size_t ConnectionsMade() const { return mConnectionsMade; }

  struct Slot;
  struct Watchers;

 private:
  std::vector<std::shared_ptr<Slot>> mSlots;
  std::shared_ptr<std::vector<RecordedCall>> mCalls = std::make_shared<std::vector<RecordedCall>>();
  std::size_t mConnectionsMade = 0;
  std::shared_ptr<Watchers> mWatchers;
};

// A scripted drive's record: published under the driver's class with one medium.
wire::RegistryRecord ScriptedRecord(const std::string& bsdName = "azro9", const std::string& serial = "SCRIPTED1");
// A scripted answer: success with a GOOD reply (or the given status) and the data bytes.
wire::AnswerFrame CommandAnswer(std::uint8_t status, const std::vector<std::uint8_t>& data = {});

}  // namespace azro::testing
