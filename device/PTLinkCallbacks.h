// The port table through which the link transport reaches the byte channel of the drive.
// Every entry takes the table itself first and gives 0 or a negative result code.
#pragma once

#include <cstdint>

struct PTLinkCallbacks {
  std::int32_t (*portTrace)(PTLinkCallbacks* aTablePt, const char* aTextPt);
  std::int32_t (*portOpen)(PTLinkCallbacks* aTablePt);
  std::int32_t (*portClose)(PTLinkCallbacks* aTablePt);
  std::int32_t (*portSpareA)(PTLinkCallbacks* aTablePt);
  std::int32_t (*portSpareB)(PTLinkCallbacks* aTablePt);
  std::int32_t (*portSpareC)(PTLinkCallbacks* aTablePt, std::uintptr_t aWord);
  std::int32_t (*portPurge)(PTLinkCallbacks* aTablePt);
  // -1041 means that no byte is available now.
  std::int32_t (*portGetChar)(PTLinkCallbacks* aTablePt, std::uint8_t* aBytePt);
  std::int32_t (*portPutChar)(PTLinkCallbacks* aTablePt, std::uint8_t aByte);
  std::int32_t (*portFlush)(PTLinkCallbacks* aTablePt);
  std::int32_t (*portGetLine)(PTLinkCallbacks* aTablePt, std::uint32_t* aLineStatePt);
  std::int32_t (*portSetLine)(PTLinkCallbacks* aTablePt, std::uint32_t aLineState);
  // For the table's filler; the transport never uses it.
  void* owner;
};
