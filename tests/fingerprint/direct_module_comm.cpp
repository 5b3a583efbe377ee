/*
 * Runs the library's block channel against an in-process FingerprintModule, with no drive in
 * between. Every request is packed as a little-endian 16-bit code and a 16-bit size, followed by
 * the data. The module's reply carries the answer code in its first two bytes and its data from
 * byte 4 on. WriteBlock sends the output buffer in chunks. ReadBlock polls with code 0xAD and
 * appends the answers to the object's own 4096-byte input area, which the constructor hands to the
 * base.
 */
#include "direct_module_comm.h"

#include <algorithm>

#include "device/port_table.h"
#include "platform/clock.h"

namespace azro::testing::fingerprint {
namespace {

// Valid only for tables whose owner is a DirectModuleComm, as set up by the constructor.
cFMComm& CommOf(PTLinkCallbacks* table) { return *static_cast<DirectModuleComm*>(table->owner); }

}  // namespace

DirectModuleComm::DirectModuleComm(azro::emulator::FingerprintModule& module) : mModule(module) {
  mInBufPt = mIn;
  mInBufSize = sizeof(mIn);
  mOutBufPt = mOut;
  mOutBufSize = sizeof(mOut);
  azro::device::port_table::Fill<&CommOf>(mTable, this);
}

// The base's buffer pointers point into this object's arrays, which go away with it.
DirectModuleComm::~DirectModuleComm() {
  mInBufPt = nullptr;
  mOutBufPt = nullptr;
}

std::vector<std::uint8_t> DirectModuleComm::Exchange(std::uint16_t code, const std::uint8_t* data, std::uint16_t size,
                                                     std::uint16_t* answerCode) {
  // Example: code 0x1AB with size 384 gives the header AB 01 80 01.
  std::vector<std::uint8_t> request{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8),
                                    static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8)};
  request.insert(request.end(), data, data + size);
  std::vector<std::uint8_t> answer = mModule.Handle(request);
  *answerCode = static_cast<std::uint16_t>(answer[0] | (answer[1] << 8));
  return std::vector<std::uint8_t>(answer.begin() + 4, answer.end());
}

bool DirectModuleComm::WriteBlock() {
  std::uint32_t offset = 0;
  while (offset < mOutCount) {
    // Only the last chunk gets 0xAB, and every earlier one gets 0x1AB. For example, 1000 bytes go
    // as 384 (0x1AB), 384 (0x1AB) and 232 (0xAB). The answer codes are not looked at.
    const std::uint32_t size = std::min<std::uint32_t>(384, mOutCount - offset);
    std::uint16_t code = 0;
    Exchange(offset + size < mOutCount ? 0x1AB : 0xAB, mOut + offset, static_cast<std::uint16_t>(size), &code);
    ++chunks;
    offset += size;
  }
  mOutCount = 0;
  return true;
}

bool DirectModuleComm::ReadBlock() {
  mInCount = 0;
  mInNext = 0;
  // A cycle is at most 39 polls, each after a 100 ms sleep. A read that never completes therefore
  // ends after 3.9 s and still returns true.
  for (int poll = 0; poll < 39; ++poll) {
    azro::platform::CurrentClock().Sleep(100);
    std::uint16_t code = 0;
    std::vector<std::uint8_t> data = Exchange(0xAD, nullptr, 0, &code);
    ++polls;
    // Data that would run past the input area ends the read with false. What arrived earlier stays
    // counted.
    if (data.size() > mInBufSize - mInCount) return false;
    std::copy(data.begin(), data.end(), mIn + mInCount);
    mInCount += static_cast<std::uint32_t>(data.size());
    // With bits 1 and 2 both set the block is complete. If bit 0x100 is also set, poll becomes -1
    // and the loop's increment restarts the count at 0 for a full new cycle.
    if ((code & 6) == 6) {
      if (!(code & 0x100)) break;
      poll = -1;  // another cycle
    }
  }
  return true;
}

}  // namespace azro::testing::fingerprint
