/*
 * Writes and reads one link byte through the session's port callbacks. Special bytes travel behind
 * the escape byte. The running CRC is updated with the unescaped value on both sides, so sender
 * and receiver compute the same sum.
 */
#include "device/link_crc.h"
#include "device/LinkTransport.h"

namespace {

// Bytes that are never sent raw; each goes out as two bytes.
bool IsSpecial(std::uint8_t aByte) { return aByte == 0x02 || aByte == 0x10 || aByte == 0x11 || aByte == 0x13; }

}  // namespace

PTResult LinkPutByte(PTSession* aSessionPt, std::uint8_t aByte, std::uint16_t* aCrcPt) {
  PTLinkCallbacks* lPortPt = aSessionPt->callbacks;
  *aCrcPt = azro::device::Crc16Add(*aCrcPt, aByte);
  // Any ordinary byte is written as it is, in a single call.
  if (!IsSpecial(aByte)) return lPortPt->portPutChar(lPortPt, aByte);
  PTResult lResult = lPortPt->portPutChar(lPortPt, kLinkEscapeByte);
  if (lResult != kPTOk) return lResult;
  // The escape byte is doubled. Any other special byte b is sent as b + 1, which LinkGetByte turns
  // back into b.
  return lPortPt->portPutChar(lPortPt,
                              aByte == kLinkEscapeByte ? kLinkEscapeByte : static_cast<std::uint8_t>(aByte + 1));
}

PTResult LinkGetByte(PTSession* aSessionPt, std::uint8_t* aBytePt, std::uint16_t* aCrcPt) {
  PTLinkCallbacks* lPortPt = aSessionPt->callbacks;
  std::uint8_t lByte = 0;
  PTResult lResult = lPortPt->portGetChar(lPortPt, &lByte);
  if (lResult != kPTOk) return lResult;
  // Only a byte following the escape byte is adjusted; any other byte is taken as received.
  if (lByte == kLinkEscapeByte) {
    lResult = lPortPt->portGetChar(lPortPt, &lByte);
    if (lResult != kPTOk) return lResult;
    if (lByte != kLinkEscapeByte) lByte = static_cast<std::uint8_t>(lByte - 1);
  }
  *aCrcPt = azro::device::Crc16Add(*aCrcPt, lByte);
  *aBytePt = lByte;
  return kPTOk;
}
