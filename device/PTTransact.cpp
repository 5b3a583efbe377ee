/*
 * Carries commands to the fingerprint module over the link transport, using the session's work
 * buffer for both the request and its answer. PTTransact stamps a zero status and a 12-bit code
 * into the first four bytes and sends the request. It then gathers a multi-part answer through
 * GatherParts and PTRequestNextPart. While the answer's class is a GUI request,
 * PTAnswerGuiCallback replies using the callback set by PTSetGuiCallback, and PTTransact waits for
 * the next answer. The final answer's first 16-bit word is its status, and ExchangeCommand adds
 * length checks on top.
 */
#include "device/LinkTransport.h"
#include "device/PTCommand.h"
#include "device/PTMemory.h"
#include "device/le_fields.h"
#include "device/module_error_map.h"
#include "device/command_exchange.h"

namespace {

// Appends the remaining parts of a multi-part answer to the first one in the work buffer.
PTResult GatherParts(PTSession* aSessionPt, std::uint32_t* aLengthPt) {
  std::uint8_t* lBufferPt = aSessionPt->workBuffer;
  // Each new part is delivered at the start of the work buffer, over what was gathered so far, so
  // that prefix is saved here first and put back after the part has been moved behind it.
  std::uint8_t lSoFar[kPTBufferSize];
  std::uint32_t lTotal = *aLengthPt;
  // Example: with a 100-byte first part and a 50-byte second part, the 100 bytes are saved and the
  // part arrives at offsets 0 to 49. It is moved to 100 to 149, the saved bytes return to 0 to 99,
  // and the total becomes 150.
  for (std::uint32_t lParts = 1;; ++lParts) {
    // lParts starts at 1 for the part already held, so at most kPTMaxAnswerParts further parts are
    // requested before the answer is rejected.
    if (lParts > kPTMaxAnswerParts) return kPTErrBadAnswer;
    PTMemCopy(lSoFar, lBufferPt, lTotal);
    std::uint32_t lPartLength = 0;
    // Starts as the last kind, so a call that reports no pending part and leaves the kind
    // untouched ends the loop with nothing added.
    std::uint8_t lPartKind = kLinkKindLast;
    const PTResult lResult = PTRequestNextPart(aSessionPt, &lPartLength, &lPartKind);
    if (lResult != kPTOk) return lResult;
    // Rejects a part that would not fit in the buffer behind the parts already gathered.
    if (lPartLength > kPTBufferSize - lTotal) return kPTErrBadAnswer;
    // memmove is used because the part's old and new places overlap whenever the part is longer
    // than lTotal.
    PTMemMove(lBufferPt + lTotal, lBufferPt, lPartLength);
    PTMemCopy(lBufferPt, lSoFar, lTotal);
    lTotal += lPartLength;
    *aLengthPt = lTotal;
    // PTRequestNextPart accepts only a continuation or the last part, so any kind reaching here
    // means more parts follow and the loop asks again.
    if (lPartKind == kLinkKindLast) return kPTOk;
  }
}

}  // namespace

// Stores the callback and its context in the session for PTAnswerGuiCallback. The two reserved
// arguments are ignored, and a null callback makes later GUI requests get the default answer.
PTResult PTSetGuiCallback(PTSession* aSessionPt, std::uint32_t /*aReserved1*/, std::uint32_t /*aReserved2*/,
                          PTGuiCallback aCallback, void* aContextPt) {
  if (aSessionPt == nullptr) return kPTErrInvalidParameter;
  aSessionPt->guiCallback = aCallback;
  aSessionPt->guiContext = aContextPt;
  return kPTOk;
}

PTResult PTTransact(PTSession* aSessionPt, std::uint16_t aCode, std::uint32_t aLength, std::uint32_t* aValuePt,
                    std::uint32_t* aLengthPt) {
  // aLength counts the whole request including its header; it must be at least the header size and
  // below kPTCommandLimit.
  if (aSessionPt == nullptr || aLength < kPTHeaderSize) return kPTErrInvalidParameter;
  if (aLength >= kPTCommandLimit) return kPTErrRequestTooLarge;
  std::uint8_t* lBufferPt = aSessionPt->workBuffer;
  // The first word goes out as zero and comes back holding the module's status, which is read at
  // the end.
  azro::device::PutLe16(lBufferPt, 0);
  // Only the low 12 bits of the code are kept, so the top four bits of byte 3, which carry the
  // answer class checked below, are zero in the request. For example, 0x1234 is sent as 0x0234.
  azro::device::PutLe16(lBufferPt + 2, static_cast<std::uint16_t>(aCode & 0xFFF));

  std::uint32_t lLength = 0;
  std::uint32_t lValue = 0;
  std::uint8_t lKind = 0;
  PTResult lResult = LinkTransaction(aSessionPt, aLength, aLength, kLinkKindRequest, &lLength, &lValue, &lKind);
  if (lResult != kPTOk) return azro::device::MapModuleError(lResult);
  for (;;) {
    // A single-part answer is accepted only when the value the link reports does not exceed the
    // bytes received.
    if (lKind == kLinkKindRequest) {
      if (lValue > lLength) return kPTErrBadAnswer;
    } else if (lKind == kLinkKindFirstPart) {
      // After gathering, lLength is the total of all parts, and lValue stays as reported with the
      // first part.
      lResult = GatherParts(aSessionPt, &lLength);
      if (lResult != kPTOk) return lResult;
    } else {
      return kPTErrBadAnswer;
    }
    if (lLength < kPTHeaderSize) return kPTErrBadAnswer;
    // The class sits in the top four bits of byte 3. Any class other than a GUI request ends the
    // exchange; for a GUI request, the callback's reply is sent and the next pass examines the
    // module's answer to it.
    if ((lBufferPt[3] >> 4) != kPTClassGuiRequest) break;
    // Overwrites lLength, lValue and lKind with the link's answer to the reply, which may itself
    // be multi-part or another GUI request.
    lResult = PTAnswerGuiCallback(aSessionPt, lLength, &lLength, &lValue, &lKind);
    if (lResult != kPTOk) return lResult;
  }
  if (aValuePt != nullptr) *aValuePt = lValue;
  if (aLengthPt != nullptr) *aLengthPt = lLength;
  // The status is read as signed 16 bits: zero is success, and anything else goes through the
  // module error map.
  const std::int16_t lStatus = static_cast<std::int16_t>(azro::device::GetLe16(lBufferPt));
  return lStatus == 0 ? kPTOk : azro::device::MapModuleError(lStatus);
}

PTResult PTRequestNextPart(PTSession* aSessionPt, std::uint32_t* aPartLengthPt, std::uint8_t* aPartKindPt) {
  if (aSessionPt == nullptr) return kPTErrInvalidParameter;
  // When the last answer was neither a first part nor a continuation there is nothing to fetch.
  // The length comes back as zero and the kind is left as the caller set it.
  if (aSessionPt->lastKind != kLinkKindFirstPart && aSessionPt->lastKind != kLinkKindMore) {
    if (aPartLengthPt != nullptr) *aPartLengthPt = 0;
    return kPTOk;
  }
  std::uint32_t lLength = 0;
  std::uint32_t lValue = 0;
  std::uint8_t lKind = 0;
  // A continue request with no payload asks the module for its next part.
  const PTResult lResult = LinkTransaction(aSessionPt, 0, 0, kLinkKindContinue, &lLength, &lValue, &lKind);
  if (lResult != kPTOk) return azro::device::MapModuleError(lResult);
  // Any kind other than a continuation or the last part is a protocol break.
  if (lKind != kLinkKindMore && lKind != kLinkKindLast) return kPTErrBadAnswer;
  if (aPartLengthPt != nullptr) *aPartLengthPt = lLength;
  if (aPartKindPt != nullptr) *aPartKindPt = lKind;
  return kPTOk;
}

PTResult PTAnswerGuiCallback(PTSession* aSessionPt, std::uint32_t aRequestLength, std::uint32_t* aAnswerLengthPt,
                             std::uint32_t* aAnswerValuePt, std::uint8_t* aAnswerKindPt) {
  if (aSessionPt == nullptr) return kPTErrInvalidParameter;
  std::uint8_t* lBufferPt = aSessionPt->workBuffer;
  // The request and the data length it announces must lie within what arrived.
  if (aRequestLength < kPTGuiData || aRequestLength > kPTBufferSize) return kPTErrBadAnswer;
  // The data length is a 32-bit little-endian word at kPTGuiLength. Checking it against
  // aRequestLength minus kPTGuiData cannot wrap, because the line above guarantees aRequestLength
  // is at least kPTGuiData.
  const std::uint32_t lDataLength = azro::device::GetLe32(lBufferPt + kPTGuiLength);
  if (lDataLength > aRequestLength - kPTGuiData) return kPTErrBadAnswer;

  // The answer byte stays 1 when no callback is set. The callback may write it through the
  // pointer, and a nonzero return from the callback forces 0.
  std::uint8_t lAnswer = 1;
  if (aSessionPt->guiCallback != nullptr) {
    // These fields are read before the move below, which overwrites the bytes from kPTGuiByte
    // onward.
    const std::uint32_t lFirstValue = azro::device::GetLe32(lBufferPt + kPTGuiFirstValue);
    const std::uint32_t lStatus = azro::device::GetLe32(lBufferPt + kPTGuiStatus);
    const std::uint8_t lByte = lBufferPt[kPTGuiByte];
    // Moves the data down so it directly follows the length word, letting the length and the data
    // be viewed as one PTDataBlock; memmove is used because source and destination overlap.
    PTMemMove(lBufferPt + kPTGuiByte, lBufferPt + kPTGuiData, lDataLength);
    const PTDataBlock* lDataPt = reinterpret_cast<const PTDataBlock*>(lBufferPt + kPTGuiLength);
    if (aSessionPt->guiCallback(aSessionPt->guiContext, lFirstValue, &lAnswer, lStatus, lByte, 0, lDataPt) != 0) {
      lAnswer = 0;
    }
  }
  // The reply is five bytes: a 32-bit word holding only the reply class in its top four bits, then
  // the answer byte.
  azro::device::PutLe32(lBufferPt, static_cast<std::uint32_t>(kPTClassGuiReply) << 28);
  lBufferPt[4] = lAnswer;
  // The module's answer to this reply is written to the caller's variables, so PTTransact examines
  // it as a fresh answer.
  const PTResult lResult =
      LinkTransaction(aSessionPt, 5, 5, kLinkKindRequest, aAnswerLengthPt, aAnswerValuePt, aAnswerKindPt);
  return lResult == kPTOk ? kPTOk : azro::device::MapModuleError(lResult);
}

PTResult azro::device::ExchangeCommand(PTSession* aSessionPt, std::uint16_t aCode, std::uint32_t aLength,
                                       std::uint32_t aMinimum, std::uint32_t* aReceivedPt) {
  std::uint32_t lAnnounced = 0;
  std::uint32_t lReceived = 0;
  const PTResult lResult = PTTransact(aSessionPt, aCode, aLength, &lAnnounced, &lReceived);
  if (lResult != kPTOk) return lResult;
  // The received length must cover both the length the module announced and the caller's minimum;
  // on any failure *aReceivedPt is left unchanged.
  if (lReceived < lAnnounced || lReceived < aMinimum) return kPTErrBadAnswer;
  if (aReceivedPt != nullptr) *aReceivedPt = lReceived;
  return kPTOk;
}
