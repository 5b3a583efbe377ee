// One recognised drive: its disk, the kind of disk it presents, and its packet sector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "cObject.h"
#include "cObjectContainer.h"
#include "device/DiskKind.h"
#include "device/cAZROCrypto.h"
#include "device/cDiskDevice.h"
#include "device/cDiskDeviceInfo.h"

inline constexpr std::size_t kPacketSize = 512;

class cAZRODevice : public cObject {
 public:
  // Holds a reference to the description for its whole life (or until an unlock gives it back).
  cAZRODevice(cDiskDeviceInfo* diskInfo, DiskKind kind);
  ~cAZRODevice() override;

  // Appends one drive object per drive of our product that shows a signature.
  static bool Enumerate(cObjectContainer* container);
  // Reads the signature places of an opened disk device.
  static DiskKind DetectDiskKind(cDiskDevice* device);

  bool WritePacket(std::span<const std::uint8_t, kPacketSize> packet);
  bool ReadPacket(std::span<std::uint8_t, kPacketSize> packet);
  DriveState GetState() const;

  // Opens the secure session with the pass phrase (may be null): up to two attempts.
  bool Authenticate(const char* passPhrase);
  // 18 (DES) or 26 (Triple DES); any other code sends nothing and gives false.
  bool SetEncryptionMode(std::int32_t mode);
  bool ChangePassPhrase(const char* newPassPhrase);
  // On success the drive presents its data disk and this object gives up its disk description.
  bool Unlock();

  // The secure channel to the drive's firmware, bound to this drive object.
  cAZROCrypto mCrypto;
  // Read by the application (the serial number before unlocking); null after a successful unlock.
  cDiskDeviceInfo* mDiskInfo = nullptr;
  // The kind found at enumeration; never updated.
  DiskKind mDiskKind = kDiskKindUnknown;

 private:
  bool TransferPacket(bool read, std::uint8_t* packet);
};
