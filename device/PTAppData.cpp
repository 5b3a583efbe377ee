/*
 * Writes and reads an application data area of the module with one command each. The request is
 * built in the session's work buffer, and a read hands back a pointer into that buffer.
 */
#include "device/command_exchange.h"
#include "device/PTCommands.h"
#include "device/PTMemory.h"
#include "device/le_fields.h"

PTResult PTWriteAppData(PTSession* aSessionPt, std::uint16_t aArea, std::uint16_t aLength,
                        const std::uint8_t* aDataPt) {
  if (aSessionPt == nullptr || aDataPt == nullptr) return kPTErrInvalidParameter;
  if (!azro::device::RequestFits(12, aLength)) return kPTErrRequestTooLarge;
  std::uint8_t* lBufferPt = aSessionPt->workBuffer;
  // The data may come from a read into this same buffer: move it before writing the fields.
  PTMemMove(lBufferPt + 12, aDataPt, aLength);
  // The request holds the header word at 0, the area at 4, a zero at 6, the data length at 8, a
  // zero at 10 and the data from 12.
  azro::device::PutLe32(lBufferPt, 0);
  azro::device::PutLe16(lBufferPt + 4, aArea);
  azro::device::PutLe16(lBufferPt + 6, 0);
  azro::device::PutLe16(lBufferPt + 8, aLength);
  azro::device::PutLe16(lBufferPt + 10, 0);
  return azro::device::ExchangeCommand(aSessionPt, kPTCmdWriteAppData, aLength + 12u, 0);
}

PTResult PTReadAppData(PTSession* aSessionPt, std::uint16_t aArea, std::uint16_t* aLengthPt, std::uint8_t** aDataPtPt) {
  if (aSessionPt == nullptr || aLengthPt == nullptr || aDataPtPt == nullptr) return kPTErrInvalidParameter;
  std::uint8_t* lBufferPt = aSessionPt->workBuffer;
  azro::device::PutLe32(lBufferPt, 0);
  azro::device::PutLe16(lBufferPt + 4, aArea);
  azro::device::PutLe16(lBufferPt + 6, 0);
  std::uint32_t lReceived = 0;
  const PTResult lResult = azro::device::ExchangeCommand(aSessionPt, kPTCmdReadAppData, 8, 8, &lReceived);
  if (lResult != kPTOk) return lResult;
  // The answer holds the data length at 4 and the data from 8. The stated length must fit within
  // what arrived: 100 received bytes allow at most 92.
  const std::uint16_t lLength = azro::device::GetLe16(lBufferPt + 4);
  if (lLength > lReceived - 8) return kPTErrBadAnswer;
  *aLengthPt = lLength;
  *aDataPtPt = lBufferPt + 8;
  return kPTOk;
}
