/*
 * Moves one frame over the port table: a raw start byte, a three-byte header with a 4-bit type, a
 * 4-bit sequence and an 11-bit length, the payload from the session's work buffer, and a 16-bit
 * CRC sent low byte first. Header, payload and CRC bytes pass through LinkPutByte and LinkGetByte,
 * which stuff them and keep the running CRC. The start byte bypasses them and is not counted in
 * the CRC. Receiving writes the payload straight into the work buffer, over whatever a caller had
 * there.
 */
#include "device/LinkClock.h"
#include "device/LinkTransport.h"

namespace {

// A read that failed inside a frame means a damaged frame, unless the port itself failed.
PTResult FrameReadFailure(PTSession* aSessionPt, PTResult aResult, const char* aTracePt) {
  aSessionPt->callbacks->portTrace(aSessionPt->callbacks, aTracePt);
  // A timeout here means the module stopped mid-frame. Reporting it as kPTErrCommunication makes
  // Exchange ask for the frame again instead of treating it as no answer.
  return aResult == kPTErrTimeout ? kPTErrCommunication : aResult;
}

}  // namespace

PTResult LinkSendFrame(PTSession* aSessionPt, std::uint8_t aType, std::uint8_t aSequence, std::uint32_t aLength) {
  // Eleven header bits carry the length, so 2047 is the most a frame can state; a larger length is
  // refused before the start byte goes out.
  if (aLength > kLinkMaxPayload) return kPTErrCommunication;
  PTLinkCallbacks* lPortPt = aSessionPt->callbacks;
  PTResult lResult = lPortPt->portPutChar(lPortPt, kLinkStartByte);
  if (lResult != kPTOk) return lResult;

  // Example: type kFrameData, sequence 5 and length 300 (0x12C) give the header bytes 0x00, 0x51,
  // 0x2C.
  const std::uint8_t lHeader[3] = {
      static_cast<std::uint8_t>(aType & 0x0F),
      static_cast<std::uint8_t>(((aSequence & 0x0F) << 4) | ((aLength >> 8) & 0x07)),
      static_cast<std::uint8_t>(aLength & 0xFF),
  };
  std::uint16_t lCrc = 0;
  for (std::uint8_t lByte : lHeader) {
    lResult = LinkPutByte(aSessionPt, lByte, &lCrc);
    if (lResult != kPTOk) return lResult;
  }
  for (std::uint32_t lIndex = 0; lIndex < aLength; ++lIndex) {
    lResult = LinkPutByte(aSessionPt, aSessionPt->workBuffer[lIndex], &lCrc);
    if (lResult != kPTOk) return lResult;
  }
  // The CRC covers header and payload only. It is taken before its own two bytes pass through
  // LinkPutByte, whose further CRC updates are then unused.
  const std::uint16_t lFrameCrc = lCrc;
  lResult = LinkPutByte(aSessionPt, static_cast<std::uint8_t>(lFrameCrc & 0xFF), &lCrc);
  if (lResult != kPTOk) return lResult;
  lResult = LinkPutByte(aSessionPt, static_cast<std::uint8_t>(lFrameCrc >> 8), &lCrc);
  if (lResult != kPTOk) return lResult;
  return lPortPt->portFlush(lPortPt);
}

PTResult LinkReceiveFrame(PTSession* aSessionPt, std::uint8_t* aTypePt, std::uint8_t* aSequencePt,
                          std::uint32_t* aLengthPt) {
  PTLinkCallbacks* lPortPt = aSessionPt->callbacks;
  const std::uint32_t lStart = GetMilliseconds();
  for (;;) {
    std::uint8_t lByte = 0;
    PTResult lResult = lPortPt->portGetChar(lPortPt, &lByte);
    if (lResult == kPTOk && lByte == kLinkStartByte) break;
    // A timeout result from portGetChar only means no byte yet, so polling goes on; any other
    // failure ends the receive.
    if (lResult != kPTOk && lResult != kPTErrTimeout) return lResult;
    // Also checked while dropping stray bytes, so that a module babbling without a
    // start byte cannot keep the caller forever.
    if (GetMilliseconds() - lStart > kLinkAnswerWaitMs) return kPTErrTimeout;
  }

  std::uint16_t lCrc = 0;
  std::uint8_t lHeader[3] = {};
  for (std::uint8_t& lByte : lHeader) {
    PTResult lResult = LinkGetByte(aSessionPt, &lByte, &lCrc);
    if (lResult != kPTOk) return FrameReadFailure(aSessionPt, lResult, "erreur 1.\n");
  }
  const std::uint8_t lType = lHeader[0] & 0x0F;
  const std::uint8_t lSequence = lHeader[1] >> 4;
  // This is the inverse of the send-side packing: 0x51, 0x2C give sequence 5 and length 300, and
  // the largest length, 2047, fits the 2048-byte work buffer.
  const std::uint32_t lLength = (lHeader[1] & 0x07) * 256u + lHeader[2];

  for (std::uint32_t lIndex = 0; lIndex < lLength; ++lIndex) {
    PTResult lResult = LinkGetByte(aSessionPt, &aSessionPt->workBuffer[lIndex], &lCrc);
    if (lResult != kPTOk) return FrameReadFailure(aSessionPt, lResult, "erreur 3.\n");
  }

  const std::uint16_t lComputed = lCrc;
  std::uint8_t lLow = 0;
  std::uint8_t lHigh = 0;
  // Any failure reading the CRC bytes, even a port failure, counts as a damaged frame.
  if (LinkGetByte(aSessionPt, &lLow, &lCrc) != kPTOk || LinkGetByte(aSessionPt, &lHigh, &lCrc) != kPTOk) {
    return kPTErrCommunication;
  }
  if (static_cast<std::uint16_t>(lLow | (lHigh << 8)) != lComputed) return kPTErrCommunication;

  *aTypePt = lType;
  *aSequencePt = lSequence;
  *aLengthPt = lLength;
  return kPTOk;
}
