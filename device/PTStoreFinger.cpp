#include "device/command_exchange.h"
#include "device/PTCommands.h"
#include "device/PTMemory.h"
#include "device/le_fields.h"

PTResult PTStoreFinger(PTSession* aSessionPt, const PTTemplateRef* aTemplatePt, std::uint32_t* aSlotPt) {
  if (aSessionPt == nullptr || aSlotPt == nullptr) return kPTErrInvalidParameter;
  std::uint8_t* lBufferPt = aSessionPt->workBuffer;
  std::uint32_t lLength = 6;
  if (aTemplatePt == nullptr) {
    azro::device::PutLe32(lBufferPt, 0);
    azro::device::PutLe16(lBufferPt + 4, 0);
  } else if (aTemplatePt->kind == kPTTemplateRecord) {
    if (aTemplatePt->record == nullptr) return kPTErrInvalidParameter;
    const std::uint32_t lSize = azro::device::GetLe32(aTemplatePt->record);
    // The size counts the size word itself: a smaller one cannot describe a record.
    if (lSize < 4) return kPTErrInvalidParameter;
    if (!azro::device::RequestFits(12, lSize)) return kPTErrRequestTooLarge;
    // A template that PTEnroll handed back lies in this very buffer, where the fields below would
    // overwrite its head: move it into place first.
    PTMemMove(lBufferPt + 12, aTemplatePt->record, lSize);
    azro::device::PutLe32(lBufferPt, 0);
    azro::device::PutLe32(lBufferPt + 4, 1);
    azro::device::PutLe32(lBufferPt + 8, kPTTemplateRecord);
    lLength = lSize + 12;
  } else if (aTemplatePt->kind == kPTTemplateReference) {
    azro::device::PutLe32(lBufferPt, 0);
    azro::device::PutLe32(lBufferPt + 4, 1);
    azro::device::PutLe32(lBufferPt + 8, kPTTemplateReference);
    PTMemCopy(lBufferPt + 12, aTemplatePt->reference, 4);
    lLength = 16;
  } else {
    return kPTErrBadTemplateKind;
  }
  const PTResult lResult = azro::device::ExchangeCommand(aSessionPt, kPTCmdStoreFinger, lLength, 8);
  if (lResult != kPTOk) return lResult;
  *aSlotPt = azro::device::GetLe32(lBufferPt + 4);
  return kPTOk;
}
