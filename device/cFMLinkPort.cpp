/*
 * Turns the boolean results of the module channel into PT result codes for the link callback
 * table.
 */
#include "device/cFMLinkPort.h"

#include "device/PTResult.h"

namespace {

// Maps success to kPTOk and failure to the code the caller chose.
std::int32_t OkOr(bool aOkBl, std::int32_t aFailure) { return aOkBl ? kPTOk : aFailure; }

} // namespace

// The transport's texts are for debugging the module only; nothing shows them.
std::int32_t FMLinkTrace(cFMComm&, const char*) { return kPTOk; }

std::int32_t FMLinkOpen(cFMComm& aComm) { return OkOr(aComm.Open(), kPTErrCommunication); }

std::int32_t FMLinkClose(cFMComm& aComm) { return OkOr(aComm.Close(), kPTErrCommunication); }

std::int32_t FMLinkSpareA(cFMComm& aComm)
{
    // This hook and the spare B hook cannot fail, so both always report kPTOk.
    aComm.SpareHookA();
    return kPTOk;
}

std::int32_t FMLinkSpareB(cFMComm& aComm)
{
    aComm.SpareHookB();
    return kPTOk;
}

std::int32_t FMLinkSpareC(cFMComm& aComm, std::uintptr_t aWord)
{
    return OkOr(aComm.SpareHookC(aWord), kPTErrCommunication);
}

std::int32_t FMLinkPurge(cFMComm& aComm)
{
    // A purge always clears both input and output.
    aComm.Purge(true, true);
    return kPTOk;
}

// A byte that cannot be read or written reports a timeout, while open, close, flush and spare C
// report a communication error.
std::int32_t FMLinkGetChar(cFMComm& aComm, std::uint8_t* aBytePt) { return OkOr(aComm.GetChar(aBytePt), kPTErrTimeout); }

std::int32_t FMLinkPutChar(cFMComm& aComm, std::uint8_t aByte) { return OkOr(aComm.PutChar(aByte), kPTErrTimeout); }

std::int32_t FMLinkFlush(cFMComm& aComm) { return OkOr(aComm.Flush(), kPTErrCommunication); }

// This system never uses line signals.
std::int32_t FMLinkGetLine(cFMComm&, std::uint32_t*) { return kPTErrCommunication; }

// Line-state requests, both get and set, always fail.
std::int32_t FMLinkSetLine(cFMComm&, std::uint32_t) { return kPTErrCommunication; }
