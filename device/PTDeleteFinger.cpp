#include "device/PTCommands.h"
#include "device/PTWireBytes.h"

PTResult PTDeleteFinger(PTSession* aSessionPt, std::uint32_t aSlot)
{
    if (aSessionPt == nullptr) return kPTErrInvalidParameter;
    std::uint8_t* lBufferPt = aSessionPt->workBuffer;
    PTPutU32(lBufferPt, 0);
    PTPutU32(lBufferPt + 4, aSlot);
    PTPutU16(lBufferPt + 8, 0);
    return PTExchange(aSessionPt, kPTCmdDeleteFinger, 10, 0);
}
