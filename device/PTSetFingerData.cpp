#include "device/PTCommandLimits.h"
#include "device/PTCommands.h"
#include "device/PTMemory.h"
#include "device/PTWireBytes.h"

PTResult PTSetFingerData(PTSession* aSessionPt, std::uint32_t aSlot, const PTDataBlock* aDataPt)
{
    if (aSessionPt == nullptr || aDataPt == nullptr) return kPTErrInvalidParameter;
    const std::uint32_t lLength = aDataPt->length;
    if (!PTRequestFits(12, lLength)) return kPTErrRequestTooLarge;
    std::uint8_t* lBufferPt = aSessionPt->workBuffer;
    // The data may lie in this same buffer: move it before writing the fields.
    PTMemMove(lBufferPt + 12, aDataPt->data, lLength);
    PTPutU32(lBufferPt, 0);
    PTPutU32(lBufferPt + 4, aSlot);
    PTPutU32(lBufferPt + 8, lLength);
    return PTExchange(aSessionPt, kPTCmdSetFingerData, lLength + 12, 0);
}
