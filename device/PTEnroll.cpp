/*
 * Runs an enrolment command and picks the slot number and the template out of its answer, both of
 * which stay in the work buffer.
 */
#include "device/command_exchange.h"
#include "device/PTCommands.h"
#include "device/PTMemory.h"
#include "device/le_fields.h"

namespace {

constexpr std::uint8_t kWanted = 8;

}  // namespace

PTResult PTEnroll(PTSession* aSessionPt, std::uint8_t aPurpose, std::uint32_t /*aReserved*/,
                  std::uint8_t** aTemplatePtPt, std::uint32_t* aSlotPt, const PTDataBlock* aInputPt,
                  std::uint32_t aTimeoutMs) {
  if (aSessionPt == nullptr) return kPTErrInvalidParameter;
  // This check runs before anything is written, so a refused input leaves the buffer untouched.
  if (aInputPt != nullptr && !azro::device::RequestFits(16, aInputPt->length)) return kPTErrRequestTooLarge;
  std::uint8_t* lBufferPt = aSessionPt->workBuffer;
  azro::device::PutLe32(lBufferPt, 0);
  azro::device::PutLe32(lBufferPt + 4, aTimeoutMs);
  lBufferPt[8] = aPurpose;
  // Bytes 9 and 10 carry 8 when the slot or the template output is given, and 0 otherwise.
  lBufferPt[9] = aSlotPt != nullptr ? kWanted : 0;
  lBufferPt[10] = aTemplatePtPt != nullptr ? kWanted : 0;
  lBufferPt[11] = 0;
  // Without an input block only 11 bytes go out, so byte 11 is sent only when a block follows,
  // with its length at 12 and its data at 16.
  std::uint32_t lLength = 11;
  if (aInputPt != nullptr) {
    azro::device::PutLe32(lBufferPt + 12, aInputPt->length);
    PTMemCopy(lBufferPt + 16, aInputPt->data, aInputPt->length);
    lLength = aInputPt->length + 16;
  }
  std::uint32_t lReceived = 0;
  const PTResult lResult = azro::device::ExchangeCommand(aSessionPt, kPTCmdEnroll, lLength, 0, &lReceived);
  if (lResult != kPTOk) return lResult;
  // The slot field is there whenever an output is asked for; the template follows it.
  if ((aSlotPt != nullptr || aTemplatePtPt != nullptr) && lReceived < 8) return kPTErrBadAnswer;
  if (aSlotPt != nullptr) *aSlotPt = azro::device::GetLe32(lBufferPt + 4);
  // An answer that ends with the slot field holds no template.
  if (aTemplatePtPt != nullptr) *aTemplatePtPt = lReceived > 8 ? lBufferPt + 8 : nullptr;
  return kPTOk;
}
