// What the entries of a PTLinkCallbacks table do with the module channel behind them.
// FillFMLinkCallbacks builds a whole table whose entries find their channel through Resolve;
// the drive object fills its own table this way, resolving through the owner word to its channel.
#pragma once

#include <cstdint>

#include "device/PTLinkCallbacks.h"
#include "device/cFMComm.h"

std::int32_t FMLinkTrace(cFMComm& aComm, const char* aTextPt);
std::int32_t FMLinkOpen(cFMComm& aComm);
std::int32_t FMLinkClose(cFMComm& aComm);
std::int32_t FMLinkSpareA(cFMComm& aComm);
std::int32_t FMLinkSpareB(cFMComm& aComm);
std::int32_t FMLinkSpareC(cFMComm& aComm, std::uintptr_t aWord);
std::int32_t FMLinkPurge(cFMComm& aComm);
std::int32_t FMLinkGetChar(cFMComm& aComm, std::uint8_t* aBytePt);
std::int32_t FMLinkPutChar(cFMComm& aComm, std::uint8_t aByte);
std::int32_t FMLinkFlush(cFMComm& aComm);
std::int32_t FMLinkGetLine(cFMComm& aComm, std::uint32_t* aLineStatePt);
std::int32_t FMLinkSetLine(cFMComm& aComm, std::uint32_t aLineState);

template <cFMComm& (*Resolve)(PTLinkCallbacks*)>
void FillFMLinkCallbacks(PTLinkCallbacks& aTable, void* aOwnerPt)
{
    aTable.portTrace = [](PTLinkCallbacks* aT, const char* aText) { return FMLinkTrace(Resolve(aT), aText); };
    aTable.portOpen = [](PTLinkCallbacks* aT) { return FMLinkOpen(Resolve(aT)); };
    aTable.portClose = [](PTLinkCallbacks* aT) { return FMLinkClose(Resolve(aT)); };
    aTable.portSpareA = [](PTLinkCallbacks* aT) { return FMLinkSpareA(Resolve(aT)); };
    aTable.portSpareB = [](PTLinkCallbacks* aT) { return FMLinkSpareB(Resolve(aT)); };
    aTable.portSpareC = [](PTLinkCallbacks* aT, std::uintptr_t aWord) { return FMLinkSpareC(Resolve(aT), aWord); };
    aTable.portPurge = [](PTLinkCallbacks* aT) { return FMLinkPurge(Resolve(aT)); };
    aTable.portGetChar = [](PTLinkCallbacks* aT, std::uint8_t* aByte) { return FMLinkGetChar(Resolve(aT), aByte); };
    aTable.portPutChar = [](PTLinkCallbacks* aT, std::uint8_t aByte) { return FMLinkPutChar(Resolve(aT), aByte); };
    aTable.portFlush = [](PTLinkCallbacks* aT) { return FMLinkFlush(Resolve(aT)); };
    aTable.portGetLine = [](PTLinkCallbacks* aT, std::uint32_t* aLine) { return FMLinkGetLine(Resolve(aT), aLine); };
    aTable.portSetLine = [](PTLinkCallbacks* aT, std::uint32_t aLine) { return FMLinkSetLine(Resolve(aT), aLine); };
    aTable.owner = aOwnerPt;
}
