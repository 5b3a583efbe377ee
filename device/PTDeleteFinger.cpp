#include "PTCommands.h"
#include "PTWireBytes.h"

PTResult PTDeleteFinger(PTSession* aSessionPt, std::uint32_t aSlot)
{
    if (aSessionPt == nullptr) return kPTErrInvalidParameter;
    std::uint8_t* lBufferPt = aSessionPt->workBuffer;
    PTPutU32(lBufferPt, 0);
    PTPutU32(lBufferPt + 4, aSlot);
    PTPutU16(lBufferPt + 8, 0);
    std::uint32_t lAnnounced = 0;
    std::uint32_t lReceived = 0;
    const PTResult lResult = PTTransact(aSessionPt, kPTCmdDeleteFinger, 10, &lAnnounced, &lReceived);
    if (lResult != kPTOk) return lResult;
    return lReceived < lAnnounced ? kPTErrBadAnswer : kPTOk;
}
