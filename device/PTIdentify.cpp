/*
 * Runs an identification and reports the matched slot. When asked for, and when a finger matched,
 * it also gives a pointer to match data in the work buffer.
 */
#include "device/PTCommands.h"
#include "device/PTMemory.h"
#include "device/le_fields.h"
#include "device/command_exchange.h"

namespace {

constexpr std::uint16_t kWantMatchData = 0x0400;
constexpr std::uint16_t kExtraFlag = 0x0020;

}  // namespace

PTResult PTIdentify(PTSession* aSessionPt, std::uint32_t /*aReserved1*/, std::uint32_t /*aReserved2*/,
                    std::uint32_t /*aReserved3*/, std::uint32_t /*aReserved4*/, std::int32_t* aSlotPt,
                    std::uint32_t /*aReserved5*/, std::uint32_t /*aReserved6*/, std::uint8_t** aMatchDataPtPt,
                    std::uint32_t aTimeoutMs, std::uint32_t aExtraFlag) {
  if (aSessionPt == nullptr || aSlotPt == nullptr) return kPTErrInvalidParameter;
  std::uint8_t* lBufferPt = aSessionPt->workBuffer;
  // 24 bytes are zeroed but only 22 are sent: the timeout goes at 16 and the flags at 20.
  PTMemSet(lBufferPt, 0, 24);
  azro::device::PutLe32(lBufferPt + 16, aTimeoutMs);
  std::uint16_t lFlags = 0;
  // The match data pointer is cleared first, so a failed call or a miss leaves it null.
  if (aMatchDataPtPt != nullptr) {
    lFlags |= kWantMatchData;
    *aMatchDataPtPt = nullptr;
  }
  if (aExtraFlag != 0) lFlags |= kExtraFlag;
  azro::device::PutLe16(lBufferPt + 20, lFlags);
  std::uint32_t lReceived = 0;
  const PTResult lResult = azro::device::ExchangeCommand(aSessionPt, kPTCmdIdentify, 22, 8, &lReceived);
  if (lResult != kPTOk) return lResult;
  // The slot is read signed so that kPTNoSlot arrives as -1. In that case no match data is needed,
  // and a short answer is accepted.
  const std::int32_t lSlot = static_cast<std::int32_t>(azro::device::GetLe32(lBufferPt + 4));
  const bool lWithMatch = aMatchDataPtPt != nullptr && lSlot != kPTNoSlot;
  if (lWithMatch && lReceived < 16) return kPTErrBadAnswer;
  *aSlotPt = lSlot;
  if (lWithMatch) *aMatchDataPtPt = lBufferPt + 16;
  return kPTOk;
}
