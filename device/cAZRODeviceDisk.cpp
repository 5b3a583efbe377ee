// The drive object's disk: signature places and the packet sector.
#include <array>
#include <cstring>
#include <string_view>

#include "device/cAZRODevice.h"

namespace {

// Each place is read in order, and the first sector whose start matches a signature decides the
// kind. Both offsets are multiples of 512, since 16896 is 33 × 512.
constexpr std::uint64_t kSignatureOffsets[] = {512, 16896};
// The packet sector sits between the two signature places.
constexpr std::uint64_t kPacketOffset = 1024;
constexpr std::uint32_t kSectorSize = 512;

struct Signature {
  DiskKind kind;
  std::string_view text;  // compared with its terminating zero byte
};

// The texts are told apart by the zero byte compared after each one, so the order of these entries
// does not matter.
constexpr Signature kSignatures[] = {
    {kDiskKindData, "Velmo AzroDrive Disk"},
    {kDiskKindConfiguration, "Velmo AzroDrive Configuration Disk"},
    {kDiskKindAuthentified, "Velmo AzroDrive Authentified Disk"},
};

}  // namespace

// A failed or short read at the first place returns unknown at once, without trying the second.
DiskKind cAZRODevice::DetectDiskKind(cDiskDevice* device) {
  if (device == nullptr) return kDiskKindUnknown;
  std::array<std::uint8_t, kSectorSize> sector{};
  for (std::uint64_t offset : kSignatureOffsets) {
    std::uint32_t done = 0;
    if (!device->Read(sector.data(), kSectorSize, offset, done) || done != kSectorSize) return kDiskKindUnknown;
    for (const auto& signature : kSignatures) {
      // Comparing size()+1 bytes takes in the terminating zero, so "Velmo AzroDrive Disk" does not
      // match a sector that holds one of the longer texts.
      if (std::memcmp(sector.data(), signature.text.data(), signature.text.size() + 1) == 0) return signature.kind;
    }
  }
  return kDiskKindUnknown;
}

bool cAZRODevice::TransferPacket(bool read, std::uint8_t* packet) {
  if (mDiskInfo == nullptr) return false;
  // A new device is made for every transfer and released right after it, so no device is kept
  // between calls.
  cDiskDevice* device = cDiskDevice::CreateFromInfo(mDiskInfo);
  if (device == nullptr) return false;
  std::uint32_t done = 0;
  const bool moved = read ? device->Read(packet, azro::device::kPacketSize, kPacketOffset, done)
                          : device->Write(packet, azro::device::kPacketSize, kPacketOffset, done);
  device->Release();
  // Success needs both a good device call and a full packet count.
  return moved && done == azro::device::kPacketSize;
}

// The packet is copied first because Write takes a non-const buffer.
bool cAZRODevice::WritePacket(std::span<const std::uint8_t, azro::device::kPacketSize> packet) {
  std::array<std::uint8_t, azro::device::kPacketSize> copy;
  std::memcpy(copy.data(), packet.data(), azro::device::kPacketSize);
  return TransferPacket(false, copy.data());
}

bool cAZRODevice::ReadPacket(std::span<std::uint8_t, azro::device::kPacketSize> packet) {
  return TransferPacket(true, packet.data());
}
