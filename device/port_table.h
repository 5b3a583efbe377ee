// What the entries of a PTLinkCallbacks table do with the module channel behind them.
// port_table::Fill builds a whole table whose entries find their channel through Resolve;
// the drive object fills its own table this way, resolving through the owner word to its channel.
#pragma once

#include <cstdint>

#include "device/PTLinkCallbacks.h"
#include "device/cFMComm.h"

namespace azro::device::port_table {

std::int32_t Trace(cFMComm& aComm, const char* aTextPt);
std::int32_t Open(cFMComm& aComm);
std::int32_t Close(cFMComm& aComm);
std::int32_t SpareA(cFMComm& aComm);
std::int32_t SpareB(cFMComm& aComm);
std::int32_t SpareC(cFMComm& aComm, std::uintptr_t aWord);
std::int32_t Purge(cFMComm& aComm);
std::int32_t GetChar(cFMComm& aComm, std::uint8_t* aBytePt);
std::int32_t PutChar(cFMComm& aComm, std::uint8_t aByte);
std::int32_t Flush(cFMComm& aComm);
std::int32_t GetLine(cFMComm& aComm, std::uint32_t* aLineStatePt);
std::int32_t SetLine(cFMComm& aComm, std::uint32_t aLineState);

template <cFMComm& (*Resolve)(PTLinkCallbacks*)>
void Fill(PTLinkCallbacks& aTable, void* aOwnerPt) {
  aTable.portTrace = [](PTLinkCallbacks* aT, const char* aText) { return Trace(Resolve(aT), aText); };
  aTable.portOpen = [](PTLinkCallbacks* aT) { return Open(Resolve(aT)); };
  aTable.portClose = [](PTLinkCallbacks* aT) { return Close(Resolve(aT)); };
  aTable.portSpareA = [](PTLinkCallbacks* aT) { return SpareA(Resolve(aT)); };
  aTable.portSpareB = [](PTLinkCallbacks* aT) { return SpareB(Resolve(aT)); };
  aTable.portSpareC = [](PTLinkCallbacks* aT, std::uintptr_t aWord) { return SpareC(Resolve(aT), aWord); };
  aTable.portPurge = [](PTLinkCallbacks* aT) { return Purge(Resolve(aT)); };
  aTable.portGetChar = [](PTLinkCallbacks* aT, std::uint8_t* aByte) { return GetChar(Resolve(aT), aByte); };
  aTable.portPutChar = [](PTLinkCallbacks* aT, std::uint8_t aByte) { return PutChar(Resolve(aT), aByte); };
  aTable.portFlush = [](PTLinkCallbacks* aT) { return Flush(Resolve(aT)); };
  aTable.portGetLine = [](PTLinkCallbacks* aT, std::uint32_t* aLine) { return GetLine(Resolve(aT), aLine); };
  aTable.portSetLine = [](PTLinkCallbacks* aT, std::uint32_t aLine) { return SetLine(Resolve(aT), aLine); };
  aTable.owner = aOwnerPt;
}

}  // namespace azro::device::port_table
