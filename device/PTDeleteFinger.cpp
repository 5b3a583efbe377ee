/*
 * Deletes one stored finger slot with a ten-byte request: a zeroed header word, the slot at 4 and
 * a zero 16-bit field at 8.
 */
#include "device/PTCommands.h"
#include "device/le_fields.h"
#include "device/command_exchange.h"

PTResult PTDeleteFinger(PTSession* aSessionPt, std::uint32_t aSlot) {
  if (aSessionPt == nullptr) return kPTErrInvalidParameter;
  std::uint8_t* lBufferPt = aSessionPt->workBuffer;
  azro::device::PutLe32(lBufferPt, 0);
  azro::device::PutLe32(lBufferPt + 4, aSlot);
  azro::device::PutLe16(lBufferPt + 8, 0);
  return azro::device::ExchangeCommand(aSessionPt, kPTCmdDeleteFinger, 10, 0);
}
