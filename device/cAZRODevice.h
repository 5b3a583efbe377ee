// One recognised drive: its disk, the kind of disk it presents, and its packet sector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "cObject.h"
#include "cObjectContainer.h"
#include "device/DiskKind.h"
#include "device/PTLinkCallbacks.h"
#include "device/PTSession.h"
#include "device/cAZROCrypto.h"
#include "device/cFMAZROComm.h"
#include "device/packet_size.h"
#include "device/cDiskDevice.h"
#include "device/cDiskDeviceInfo.h"

class cAZRODevice : public cObject {
 public:
  // Holds a reference to the description for its whole life (or until an unlock gives it back).
  cAZRODevice(cDiskDeviceInfo* diskInfo, DiskKind kind);
  ~cAZRODevice() override;

  // Appends one drive object per drive of our product that shows a signature.
  static bool Enumerate(cObjectContainer* container);
  // Reads the signature places of an opened disk device.
  static DiskKind DetectDiskKind(cDiskDevice* device);

  bool WritePacket(std::span<const std::uint8_t, azro::device::kPacketSize> packet);
  bool ReadPacket(std::span<std::uint8_t, azro::device::kPacketSize> packet);
  DriveState GetState() const;

  // Opens the secure session with the pass phrase (may be null): up to two attempts.
  bool Authenticate(const char* passPhrase);
  // 18 (DES) or 26 (Triple DES); any other code sends nothing and gives false.
  bool SetEncryptionMode(std::int32_t mode);
  bool ChangePassPhrase(const char* newPassPhrase);
  // On success the drive presents its data disk and this object gives up its disk description.
  bool Unlock();
  // Attaches the module channel (after Authenticate) and opens the fingerprint-module connection.
  // The session stays owned by this object until the next call or its destruction; null on failure.
  PTSession* OpenFingerprintSession();
  // The module receives the code with its lowest bit and its upper four bits cleared.
  bool SetSessionState(std::uint8_t state);

  // The secure channel to the drive's firmware, bound to this drive object.
  cAZROCrypto mCrypto;
  // The fingerprint module's block channel, carried by mCrypto's session.
  cFMAZROComm mComm;
  // Read by the application (the serial number before unlocking); null after a successful unlock.
  cDiskDeviceInfo* mDiskInfo = nullptr;
  // The kind found at enumeration; never updated.
  DiskKind mDiskKind = kDiskKindUnknown;
  // The transport's port table; its owner word points back to this object.
  PTLinkCallbacks* mLinkCallbacks = nullptr;
  // The fingerprint-module connection; null until OpenFingerprintSession succeeds.
  PTSession* mPTSession = nullptr;

 private:
  static cFMComm& CommOf(PTLinkCallbacks* table);
  bool TransferPacket(bool read, std::uint8_t* packet);
};
