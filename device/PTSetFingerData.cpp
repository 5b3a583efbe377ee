/*
 * Sends a data block for one finger slot, with the header word at 0, the slot at 4, the block
 * length at 8 and the block data from 12.
 */
#include "device/command_exchange.h"
#include "device/PTCommands.h"
#include "device/PTMemory.h"
#include "device/le_fields.h"

PTResult PTSetFingerData(PTSession* aSessionPt, std::uint32_t aSlot, const PTDataBlock* aDataPt) {
  if (aSessionPt == nullptr || aDataPt == nullptr) return kPTErrInvalidParameter;
  const std::uint32_t lLength = aDataPt->length;
  // This check runs before anything is moved, so a refused block leaves the buffer as it was.
  if (!azro::device::RequestFits(12, lLength)) return kPTErrRequestTooLarge;
  std::uint8_t* lBufferPt = aSessionPt->workBuffer;
  // The data may lie in this same buffer: move it before writing the fields.
  PTMemMove(lBufferPt + 12, aDataPt->data, lLength);
  azro::device::PutLe32(lBufferPt, 0);
  azro::device::PutLe32(lBufferPt + 4, aSlot);
  azro::device::PutLe32(lBufferPt + 8, lLength);
  return azro::device::ExchangeCommand(aSessionPt, kPTCmdSetFingerData, lLength + 12, 0);
}
