// The software drive: one emulated drive, its firmware and its persistent state.
// This is the contract between the drive core, its daemon and the tests' in-process loopback.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "emulator/core/packet_firmware.h"
#include "wire/registry_record.h"
#include "wire/user_client_wire.h"

namespace azro::emulator {

// One user-client connection (from open to close), carrying the three user-client calls.
class DriveConnection {
 public:
  virtual ~DriveConnection() = default;
  // Serves one call; the answer carries the return code and the output bytes, as on the socket.
  virtual wire::AnswerFrame Call(const wire::CallFrame& call) = 0;
};

struct CommandAnswer {
  wire::KernelReply reply;
  std::vector<std::uint8_t> dataIn;  // the bytes transferred from the device, never more than the buffer length
};

// How the drive shows itself in the registry.
struct DriveIdentity {
  std::string usbSerial = "AZ0000000001";  // empty: the drive has no USB serial number
  std::optional<std::int64_t> guid;        // used by discovery only when usbSerial is empty
  std::string configBsdName = "azro0";     // BSD name of the configuration disk while locked
  std::string dataBsdName = "azro1";       // BSD name of the data disk once unlocked
};

struct DriveOptions {
  DriveIdentity identity;
  std::string statePath;      // the drive's memory; empty keeps it in this object only
  std::string dataImagePath;  // image file of the data disk; empty keeps it in memory
  // Size of the data disk in 512-byte blocks, used when the image is created: 64 MiB, enough clusters
  // for FAT32.
  std::uint32_t dataBlocks = 131072;
  // Makes the firmware behind the packet sector; empty: the secure session with the fingerprint module.
  std::function<std::unique_ptr<PacketFirmware>(DriveServices&)> makeFirmware;
  // Runs once the memory has been read and its keys checked, before the drive serves anything.
  std::function<void(StateStore&)> prepareMemory;
};

// Faults a test can switch on; they are data, read by the firmware on every command.
struct FaultKnobs {
  bool unreadableSector1 = false;        // reads of sector 1 end in CHECK CONDITION (medium error)
  bool signatureOnlyInSector33 = false;  // sector 1 holds no signature, sector 33 does
  bool noSignature = false;              // neither signature place holds a signature
  bool refuseHandshake = false;          // every handshake is refused
  bool notReady = false;                 // TEST UNIT READY and media access report NOT READY
};

// Thread-safe: connections may be served on several threads at once.
class EmulatedDrive {
 public:
  // Throws std::runtime_error when the state file is damaged (the message names the file and says what is
  // wrong), or the data image cannot be opened or created,
  // std::invalid_argument when the data disk would be too small or the firmware factory makes no firmware.
  explicit EmulatedDrive(DriveOptions options);
  ~EmulatedDrive();
  EmulatedDrive(const EmulatedDrive&) = delete;
  EmulatedDrive& operator=(const EmulatedDrive&) = delete;

  // A new user-client connection; it must be given back (destroyed) before the drive is.
  std::unique_ptr<DriveConnection> Connect();
  // One SCSI command as the drive receives it from the host's own SCSI driver, without a user-client
  // connection or its handshake. The request has a CDB of at least one byte, a buffer length of at most
  // wire::kMaxTransferBytes, and dataOut holds exactly the bytes that go to the drive.
  CommandAnswer Execute(const wire::KernelRequest& request, std::span<const std::uint8_t> dataOut);
  // What the registry shows of this drive now; socketPath is left empty for the daemon to fill.
  wire::RegistryRecord Publication() const;
  // Called (on the thread serving the command) whenever Publication() changes, e.g. after an unlock.
  void SetPublicationListener(std::function<void()> listener);

  FaultKnobs& Faults();
  bool IsUnlocked() const;
  // Unplug and plug in again: the drive forgets its session and presents its locked configuration disk.
  void Replug();

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace azro::emulator
