/*
 * Standard commands on top of ScsiEnvironment. Each one clears and prepares the shared descriptor
 * through PrepareCommand, fills in its CDB and runs it with SendCommand, which leaves the outcome
 * in mStatus.
 */
#include "scsi/ScsiGeneric.h"

#include <cstring>

#include <azro/drive_settings.h>

#include "scsi/handshake_chain.h"

namespace VelmoScsiLib {
namespace {

constexpr std::uint8_t kOpInquiry = 0x12;
constexpr std::uint8_t kOpTestUnitReady = 0x00;
constexpr std::uint8_t kOpReadCapacity10 = 0x25;
constexpr std::uint32_t kKernelOption = 2;
constexpr std::uint32_t kCapacityAnswerSize = 8;

std::uint32_t BigEndian32(const std::uint8_t* at) {
  return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

}  // namespace

ScsiGeneric::ScsiGeneric(const VelmoSDK::SmartPtr<DriveInfo>& driveInfo) : ScsiEnvironment(driveInfo) {
  ClearCommand();
}

void ScsiGeneric::ClearCommand() {
  std::memset(&mCommand, 0, sizeof mCommand);
  mStatus.fill(0);
}

bool ScsiGeneric::SendCommand() { return Execute(mCommand, mStatus); }

void ScsiGeneric::PrepareCommand(std::uint32_t cdbLength, void* buffer, std::uint32_t bufferLength, bool toDevice) {
  ClearCommand();
  mCommand.sKernelOption = kKernelOption;
  mCommand.sWriteBl = toDevice ? 1 : 0;
  mCommand.sCdbLength = cdbLength;
  mCommand.sBufferPt = buffer;
  mCommand.sBufferLength = bufferLength;
}

bool ScsiGeneric::Inquiry(InquiryData& buffer) {
  buffer.fill(0);
  PrepareCommand(6, buffer.data(), kInquirySize, false);
  mCommand.sCdb[0] = kOpInquiry;
  // The allocation length goes in byte 4, and 255 still fits the single byte that a 6-byte CDB has
  // for it.
  mCommand.sCdb[4] = kInquirySize;
  return SendCommand();
}

bool ScsiGeneric::TestUnitReady(bool& ready) {
  PrepareCommand(6, nullptr, 0, false);
  mCommand.sCdb[0] = kOpTestUnitReady;
  if (!SendCommand()) return false;
  // A command that comes back with any non-GOOD status, CHECK CONDITION included, still returns
  // true, with ready set to false.
  ready = mStatus[0] == kScsiStatusGood;
  return true;
}

bool ScsiGeneric::ReadCapacity(std::uint32_t& blockCount, std::uint32_t& blockSize) {
  std::uint8_t answer[kCapacityAnswerSize] = {};
  PrepareCommand(10, answer, kCapacityAnswerSize, false);
  mCommand.sCdb[0] = kOpReadCapacity10;
  if (!SendCommand()) {
    blockCount = 0;
    blockSize = 0;
    return false;
  }
  // READ CAPACITY(10) returns the last block address, big-endian, followed by the block size: 00
  // 00 0F FF and 00 00 02 00 give 4096 blocks of 512 bytes.
  blockCount = BigEndian32(answer) + 1;
  blockSize = BigEndian32(answer + 4);
  return true;
}

bool ScsiGeneric::SendHandshake(const std::vector<std::uint8_t>& bytes) {
  // Puts the generic table in front, reversed, and passes the list on to ScsiEnvironment.
  return ScsiEnvironment::SendHandshake(azro::scsi::PrependTable(bytes, azro::settings::kHandshakeTableGeneric));
}

}  // namespace VelmoScsiLib
