/*
 * Fetches the finger list into the work buffer and checks that its count and every entry fit
 * within the answer. The two readers below do no bounds checks of their own and rely on that
 * check.
 */
#include "device/PTCommands.h"
#include "device/le_fields.h"
#include "device/command_exchange.h"

namespace {

// Each entry starts with its slot and its data length, four bytes each.
constexpr std::uint32_t kEntryHeader = 8;

// The count and every entry must lie within the answer's aLength bytes from byte 4 on.
bool ListFits(const std::uint8_t* aListPt, std::uint32_t aLength) {
  if (aLength < 4) return false;
  const std::uint32_t lCount = azro::device::GetLe32(aListPt);
  std::uint32_t lOffset = 4;
  for (std::uint32_t lIndex = 0; lIndex < lCount; ++lIndex) {
    // lOffset never passes aLength, so these subtractions cannot wrap. With 20 bytes, count 1 and
    // 8 data bytes, the walk ends exactly at 20; 9 data bytes fail.
    if (aLength - lOffset < kEntryHeader) return false;
    const std::uint32_t lDataLength = azro::device::GetLe32(aListPt + lOffset + 4);
    lOffset += kEntryHeader;
    if (lDataLength > aLength - lOffset) return false;
    lOffset += lDataLength;
  }
  return true;
}

}  // namespace

PTResult PTFingerList(PTSession* aSessionPt, std::uint8_t** aListPtPt) {
  if (aSessionPt == nullptr || aListPtPt == nullptr) return kPTErrInvalidParameter;
  std::uint8_t* lBufferPt = aSessionPt->workBuffer;
  azro::device::PutLe32(lBufferPt, 0);
  std::uint32_t lReceived = 0;
  const PTResult lResult = azro::device::ExchangeCommand(aSessionPt, kPTCmdFingerList, 4, 4, &lReceived);
  if (lResult != kPTOk) return lResult;
  // The list starts after the 4-byte header, hence the 4 taken off.
  if (!ListFits(lBufferPt + 4, lReceived - 4)) return kPTErrBadAnswer;
  *aListPtPt = lBufferPt + 4;
  return kPTOk;
}

std::uint32_t azro::device::FingerListCount(const std::uint8_t* aListPt) { return azro::device::GetLe32(aListPt); }

const std::uint8_t* azro::device::ReadFingerListEntry(const std::uint8_t* aEntryPt, PTFingerListEntry* aEntryOutPt) {
  aEntryOutPt->slot = azro::device::GetLe32(aEntryPt);
  aEntryOutPt->length = azro::device::GetLe32(aEntryPt + 4);
  aEntryOutPt->data = aEntryPt + kEntryHeader;
  return aEntryPt + kEntryHeader + aEntryOutPt->length;
}
