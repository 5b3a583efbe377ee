/*
 * Executes the SCSI commands the drive understands against whichever disk it presents.
 * ExecuteScsiCommand checks the opcode and CDB length, then dispatches to one handler per command.
 * Each handler first checks the direction and buffer length against the CDB, then the notReady
 * fault where it applies, then the block range. Reads go through ReadPresented, which lays the
 * signature faults over the disk's content; problems come back as CHECK CONDITION with a sense
 * code.
 */
#include "emulator/drive/scsi_target.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <azro/drive_settings.h>

#include "emulator/core/crc8_maxim.h"
#include "emulator/core/disk_signatures.h"
#include "emulator/core/sense_data.h"

namespace azro::emulator {
namespace {

using wire::Direction;

constexpr std::size_t kInquiryLength = 96;

// Standard inquiry data of a direct-access block device that is not removable.
std::array<std::uint8_t, kInquiryLength> InquiryData() {
  std::array<std::uint8_t, kInquiryLength> data{};
  data[0] = 0x00;                // direct-access block device
  data[1] = 0x00;                // not removable: the drive swaps the disk it presents, not a medium
  data[2] = 0x05;                // version
  data[3] = 0x02;                // response data format
  // Counts the bytes after byte 4: 96 - 5 = 91.
  data[4] = kInquiryLength - 5;  // additional length
  auto put = [&data](std::size_t at, std::string_view text) { std::copy(text.begin(), text.end(), data.begin() + at); };
  put(8, "Velmo   ");
  put(16, "AZRO crypt drive");
  put(32, "1.00");
  put(36, "AZ1000");  // vendor-specific: hardware and firmware generation
  return data;
}

std::uint32_t GetBe32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
}

void PutBe32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

CommandAnswer Good() { return {GoodReply(), {}}; }
CommandAnswer Check(Sense sense) { return {CheckConditionReply(sense), {}}; }

// A data-in command of `length` bytes: the request must ask for data from the device, or for none when 0.
bool DataInMatches(const wire::KernelRequest& request, std::uint32_t length) {
  // A zero length must come with no transfer direction at all; a data-in request that moves
  // nothing is refused.
  if (length == 0) return request.direction == Direction::None;
  return request.direction == Direction::FromDevice;
}

CommandAnswer TestUnitReady(const wire::KernelRequest& request, const FaultKnobs& faults) {
  if (request.direction != Direction::None) return Check(kSenseInvalidField);
  return faults.notReady ? Check(kSenseNotReady) : Good();
}

CommandAnswer Inquiry(const wire::KernelRequest& request) {
  const auto& cdb = request.cdb;
  // EVPD set or a non-zero page code is refused, since only standard inquiry data exists.
  if ((cdb[1] & 0x01) != 0 || cdb[2] != 0) return Check(kSenseInvalidField);  // no vital product data pages
  const std::uint32_t allocation = static_cast<std::uint32_t>(cdb[3]) << 8 | cdb[4];
  if (!DataInMatches(request, allocation)) return Check(kSenseInvalidField);
  const auto data = InquiryData();
  // Cut to the smallest of allocation, the 96 data bytes and the host buffer: allocation 36 with a
  // 255-byte buffer returns 36 bytes.
  const std::size_t length = std::min<std::size_t>({allocation, data.size(), request.bufferLength});
  return {GoodReply(), {data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length)}};
}

CommandAnswer ReadCapacity(const wire::KernelRequest& request, const SectorDisk& disk, const FaultKnobs& faults) {
  const auto& cdb = request.cdb;
  const bool partialMedium = (cdb[8] & 0x01) != 0;
  // Without the PMI bit the address in bytes 2 to 5 must be zero; with it any address passes and
  // the last block is still reported.
  if (request.direction != Direction::FromDevice || (!partialMedium && GetBe32(&cdb[2]) != 0)) {
    return Check(kSenseInvalidField);
  }
  if (faults.notReady) return Check(kSenseNotReady);
  std::array<std::uint8_t, 8> data{};
  // Reports the last block's address, not the count: a 131072-block disk answers 131071.
  PutBe32(&data[0], disk.BlockCount() - 1);
  PutBe32(&data[4], kSectorSize);
  const std::size_t length = std::min<std::size_t>(data.size(), request.bufferLength);
  return {GoodReply(), {data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length)}};
}

// 0xDE: byte 1 is 0x07 (off) or 0x17 (on), byte 2 is 0x12, byte 3 is byte 1 under the guard mask,
// byte 4 the CRC-8/MAXIM of bytes 0 to 3. Vendor reads and writes do not depend on it.
CommandAnswer VendorMode(const wire::KernelRequest& request) {
  const auto& cdb = request.cdb;
  // For byte 1 = 0x17, byte 3 must be 0x17 XOR the guard mask, and byte 4 the CRC over bytes 0 to
  // 3, opcode included.
  const bool fieldsValid = (cdb[1] == 0x07 || cdb[1] == 0x17) && cdb[2] == 0x12 &&
                           cdb[3] == (cdb[1] ^ settings::kVendorModeGuardMask) &&
                           cdb[4] == Crc8Maxim(std::span(cdb.data(), 4));
  if (!fieldsValid || request.direction != Direction::None) return Check(kSenseInvalidField);
  return Good();
}

// What the host reads of a sector, with the signature faults laid over the disk's own content.
bool ReadPresented(SectorDisk& disk, std::uint32_t lba, const FaultKnobs& faults, Sector& sector) {
  // Order decides overlapping faults: unreadableSector1 beats the signature faults for
  // kSignatureSector, and noSignature zeroes both places even with signatureOnlyInSector33 set.
  // With signatureOnlyInSector33 alone, kSecondSignatureSector returns kSignatureSector's real
  // content while kSignatureSector reads as zeros.
  if (faults.unreadableSector1 && lba == kSignatureSector) return false;
  if (lba == kSignatureSector && (faults.noSignature || faults.signatureOnlyInSector33)) {
    sector = {};
    return true;
  }
  if (lba == kSecondSignatureSector && faults.noSignature) {
    sector = {};
    return true;
  }
  if (lba == kSecondSignatureSector && faults.signatureOnlyInSector33) return disk.Read(kSignatureSector, sector);
  return disk.Read(lba, sector);
}

struct BlockRange {
  std::uint32_t lba;
  std::uint32_t count;
};

BlockRange RangeOf(const wire::KernelRequest& request) {
  const auto& cdb = request.cdb;
  // LBA from bytes 2 to 5 and a 16-bit block count from bytes 7 and 8, the layout of a 10-byte
  // CDB.
  return {GetBe32(&cdb[2]), static_cast<std::uint32_t>(cdb[7]) << 8 | cdb[8]};
}

bool InDisk(BlockRange range, const SectorDisk& disk) {
  // Summed in 64 bits so it cannot wrap: LBA 0xFFFFFFFF with count 2 gives 4294967297, beyond any
  // disk.
  return static_cast<std::uint64_t>(range.lba) + range.count <= disk.BlockCount();
}

CommandAnswer VendorRead(const wire::KernelRequest& request, SectorDisk& disk, const FaultKnobs& faults) {
  const BlockRange range = RangeOf(request);
  // At most 65535 * 512 = 33553920 bytes, which fits in 32 bits; the buffer must equal this
  // exactly.
  const std::uint32_t length = range.count * kSectorSize;
  if (!DataInMatches(request, length) || request.bufferLength != length) return Check(kSenseInvalidField);
  if (faults.notReady) return Check(kSenseNotReady);
  if (!InDisk(range, disk)) return Check(kSenseLbaOutOfRange);
  CommandAnswer answer = Good();
  answer.dataIn.reserve(length);
  for (std::uint32_t i = 0; i < range.count; ++i) {
    Sector sector;
    // A failure mid-way drops the sectors already gathered and returns only the sense.
    if (!ReadPresented(disk, range.lba + i, faults, sector)) return Check(kSenseUnrecoveredRead);
    answer.dataIn.insert(answer.dataIn.end(), sector.begin(), sector.end());
  }
  return answer;
}

CommandAnswer VendorWrite(const wire::KernelRequest& request, std::span<const std::uint8_t> dataOut, SectorDisk& disk,
                          const FaultKnobs& faults) {
  const BlockRange range = RangeOf(request);
  const std::uint32_t length = range.count * kSectorSize;
  // A zero-block write needs no direction and no data; otherwise direction, buffer length and
  // data-out size must all match count * 512.
  const Direction expected = length == 0 ? Direction::None : Direction::ToDevice;
  if (request.direction != expected || request.bufferLength != length || dataOut.size() != length) {
    return Check(kSenseInvalidField);
  }
  if (faults.notReady) return Check(kSenseNotReady);
  if (!InDisk(range, disk)) return Check(kSenseLbaOutOfRange);
  // Written one sector at a time, so a failure partway leaves the earlier sectors written.
  for (std::uint32_t i = 0; i < range.count; ++i) {
    Sector sector;
    std::copy_n(dataOut.begin() + static_cast<std::ptrdiff_t>(i) * kSectorSize, kSectorSize, sector.begin());
    switch (disk.Write(range.lba + i, sector)) {
      case WriteOutcome::Written: break;
      case WriteOutcome::Protected: return Check(kSenseWriteProtected);
      case WriteOutcome::Failed: return Check(kSenseWriteError);
    }
  }
  return Good();
}

// 0 marks an unsupported opcode, checked before the length so an unknown command gets
// invalid-opcode sense rather than invalid-field.
std::uint8_t MinimumCdbLength(std::uint8_t code) {
  switch (code) {
    case opcode::kTestUnitReady:
    case opcode::kInquiry:
    case opcode::kVendorMode: return 6;
    case opcode::kReadCapacity10:
    case opcode::kVendorRead:
    case opcode::kVendorWrite: return 10;
    default: return 0;
  }
}

}  // namespace

CommandAnswer ExecuteScsiCommand(const wire::KernelRequest& request, std::span<const std::uint8_t> dataOut,
                                 SectorDisk& disk, const FaultKnobs& faults) {
  const std::uint8_t code = request.cdb[0];
  const std::uint8_t minimum = MinimumCdbLength(code);
  if (minimum == 0) return Check(kSenseInvalidOpcode);
  // Handlers read CDB bytes up to index 4 for 6-byte commands and index 8 for 10-byte ones, which
  // this check keeps within cdbLength.
  if (request.cdbLength < minimum) return Check(kSenseInvalidField);
  switch (code) {
    case opcode::kTestUnitReady: return TestUnitReady(request, faults);
    case opcode::kInquiry: return Inquiry(request);
    case opcode::kReadCapacity10: return ReadCapacity(request, disk, faults);
    case opcode::kVendorMode: return VendorMode(request);
    case opcode::kVendorRead: return VendorRead(request, disk, faults);
    case opcode::kVendorWrite: return VendorWrite(request, dataOut, disk, faults);
  }
  return Check(kSenseInvalidOpcode);
}

}  // namespace azro::emulator
