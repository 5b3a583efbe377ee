/*
 * Carries one message and its answer over the framed link, retrying as needed. LinkTransaction
 * checks the session, then Exchange prefixes the work-buffer data through AddPrefix, keeps a copy
 * in the resend buffer and sends it as a data frame. Exchange then serves resend requests, queries
 * and busy frames until a data frame with the session's sequence arrives, which AcceptData strips
 * and records. Incoming frames land in the same work buffer, so only the resend buffer lets a
 * message go out again. Any failure closes the port and marks the session closed.
 */
#include "device/LinkClock.h"
#include "device/LinkTransport.h"
#include "device/PTMemory.h"

namespace {

// Holds the payload length after the prefix, and the 18-bit value from a three-byte prefix (0 for
// one-byte prefixes).
struct lAnswer {
  std::uint32_t sLength = 0;
  std::uint32_t sValue = 0;
};

// Puts the message prefix in front of the n data bytes; gives the payload length, or 0 when
// the kind or a limit is refused.
std::uint32_t AddPrefix(PTSession* aSessionPt, std::uint32_t aLength, std::uint32_t aValue, std::uint8_t aKind) {
  std::uint8_t* lBufferPt = aSessionPt->workBuffer;
  switch (aKind) {
    case kLinkKindLast:
    case kLinkKindMore:
    case kLinkKindContinue:
      // This leaves room for the prefix byte so the payload stays within kLinkMaxPayload.
      // Returning 0 can only mean refusal, since any accepted payload has at least one byte.
      if (aLength > kLinkMaxPayload - 1) return 0;
      if (aKind == kLinkKindContinue && aLength != 0) return 0;
      // The data is shifted right in place to make room for the prefix; the ranges overlap, hence
      // a move.
      PTMemMove(lBufferPt + 1, lBufferPt, aLength);
      // Bits 5-7 of the prefix byte read 001 and bits 2-4 hold the kind.
      lBufferPt[0] = static_cast<std::uint8_t>(0x20 + aKind);
      return aLength + 1;
    case kLinkKindRequest:
    case kLinkKindFirstPart:
      if (aValue > kLinkMaxValue || aLength > kLinkMaxPayload - 3) return 0;
      PTMemMove(lBufferPt + 3, lBufferPt, aLength);
      // Value bits 16-17 go into bits 0-1 of the first byte, and the rest follows low byte first:
      // kind Request (0x08) with value 0x12345 gives 0x29, 0x45, 0x23.
      lBufferPt[0] = static_cast<std::uint8_t>(0x20 + aKind + (aValue >> 16));
      lBufferPt[1] = static_cast<std::uint8_t>(aValue & 0xFF);
      lBufferPt[2] = static_cast<std::uint8_t>((aValue >> 8) & 0xFF);
      return aLength + 3;
    default: return 0;
  }
}

// Takes the prefix off an accepted data frame and advances the sequence.
PTResult AcceptData(PTSession* aSessionPt, std::uint32_t aLength, lAnswer* aAnswerPt) {
  std::uint8_t* lBufferPt = aSessionPt->workBuffer;
  // Bits 5-7 must read 001, as AddPrefix writes them.
  if (aLength < 1 || (lBufferPt[0] & 0xE0) != 0x20) return kPTErrCommunication;
  const std::uint8_t lKind = lBufferPt[0] & 0x1C;
  // The kind is recorded before the remaining checks, so LinkTransaction reports it even when the
  // answer is then refused.
  aSessionPt->lastKind = lKind;
  std::uint32_t lPrefix = 1;
  switch (lKind) {
    case kLinkKindRequest:
    case kLinkKindFirstPart:
      if (aLength < 3) return kPTErrCommunication;
      // This reverses AddPrefix: 0x29, 0x45, 0x23 give 0x45 + 0x23*256 + 1*65536 = 0x12345.
      aAnswerPt->sValue = lBufferPt[1] + lBufferPt[2] * 256u + (lBufferPt[0] & 3u) * 65536u;
      lPrefix = 3;
      break;
    case kLinkKindLast:
    case kLinkKindMore: aAnswerPt->sValue = 0; break;
    case kLinkKindContinue:
      if (aLength != 1) return kPTErrCommunication;
      aAnswerPt->sValue = 0;
      break;
    default: return kPTErrCommunication;
  }
  aAnswerPt->sLength = aLength - lPrefix;
  PTMemMove(lBufferPt, lBufferPt + lPrefix, aAnswerPt->sLength);
  // The 4-bit sequence advances only when a data frame is accepted, and 15 wraps to 0.
  aSessionPt->sequence = static_cast<std::uint8_t>((aSessionPt->sequence + 1) % 16);
  return kPTOk;
}

PTResult SendAgain(PTSession* aSessionPt) {
  // Incoming frames overwrite the work buffer, so the saved copy is put back before sending. The
  // sequence is unchanged because no data has been accepted yet.
  PTMemCopy(aSessionPt->workBuffer, aSessionPt->resendBuffer, aSessionPt->resendLength);
  return LinkSendFrame(aSessionPt, kFrameData, aSessionPt->sequence, aSessionPt->resendLength);
}

PTResult Exchange(PTSession* aSessionPt, std::uint32_t aLength, std::uint32_t aValue, std::uint8_t aKind,
                  lAnswer* aAnswerPt) {
  const std::uint32_t lPayload = AddPrefix(aSessionPt, aLength, aValue, aKind);
  if (lPayload == 0) return kPTErrCommunication;
  PTLinkCallbacks* lPortPt = aSessionPt->callbacks;
  lPortPt->portPurge(lPortPt);

  // The message is saved before sending because every frame received afterwards lands in the work
  // buffer.
  PTMemCopy(aSessionPt->resendBuffer, aSessionPt->workBuffer, lPayload);
  aSessionPt->resendLength = lPayload;
  PTResult lResult = LinkSendFrame(aSessionPt, kFrameData, aSessionPt->sequence, lPayload);
  if (lResult != kPTOk) return lResult;

  bool lResentAfterTimeout = false;
  std::uint32_t lRepairs = 0;
  bool lBusy = false;
  std::uint32_t lBusySince = 0;
  for (;;) {
    std::uint8_t lType = 0;
    std::uint8_t lSequence = 0;
    std::uint32_t lLength = 0;
    lResult = LinkReceiveFrame(aSessionPt, &lType, &lSequence, &lLength);
    if (lResult == kPTErrTimeout) {
      // Only one resend per transaction answers a timeout; a second timeout ends the transaction.
      if (lResentAfterTimeout) return kPTErrTimeout;
      lResentAfterTimeout = true;
      lResult = SendAgain(aSessionPt);
    } else if (lResult == kPTErrCommunication) {
      // Damaged frames, queries and resend requests share one counter, so the seventeenth of them
      // ends the transaction.
      if (++lRepairs > kLinkRepairLimit) return kPTErrCommunication;
      aSessionPt->workBuffer[0] = 0;
      aSessionPt->workBuffer[1] = 0;
      // The request for a resend carries a two-byte zero payload.
      lResult = LinkSendFrame(aSessionPt, kFrameResend, 0, 2);
    } else if (lResult != kPTOk) {
      return lResult;
    } else if (lType == kFrameData) {
      // A data frame with another sequence is neither resent nor skipped; it ends the transaction.
      if (lSequence != aSessionPt->sequence) return kPTErrCommunication;
      return AcceptData(aSessionPt, lLength, aAnswerPt);
    } else if (lType == kFrameQuery) {
      if (++lRepairs > kLinkRepairLimit) return kPTErrCommunication;
      aSessionPt->workBuffer[0] = 0;
      // A query gets back a query frame with a one-byte zero payload.
      lResult = LinkSendFrame(aSessionPt, kFrameQuery, 0, 1);
    } else if (lType == kFrameBusy) {
      const std::uint32_t lNow = GetMilliseconds();
      // The busy limit counts from the first busy frame, not from the send: a busy frame arriving
      // more than 180000 ms after the first one ends the wait.
      if (!lBusy) {
        lBusy = true;
        lBusySince = lNow;
      } else if (lNow - lBusySince > kLinkBusyLimitMs) {
        return kPTErrTimeout;
      }
      SleepMilliseconds(kLinkBusyAckPauseMs);
      // Each busy frame is acknowledged with an empty frame after the pause.
      lResult = LinkSendFrame(aSessionPt, kFrameBusyAck, 0, 0);
    } else if (lType == kFrameResend) {
      if (++lRepairs > kLinkRepairLimit) return kPTErrCommunication;
      lResult = SendAgain(aSessionPt);
    } else {
      lPortPt->portTrace(lPortPt, "comment ca ?????\n");
      return kPTErrCommunication;
    }
    if (lResult != kPTOk) return lResult;
  }
}

}  // namespace

PTResult LinkTransaction(PTSession* aSessionPt, std::uint32_t aLength, std::uint32_t aValue, std::uint8_t aKind,
                         std::uint32_t* aAnswerLengthPt, std::uint32_t* aAnswerValuePt, std::uint8_t* aAnswerKindPt) {
  if (aSessionPt == nullptr) return kPTErrInvalidParameter;
  PTLinkCallbacks* lPortPt = aSessionPt->callbacks;
  // A session without a port table is marked closed, and a closed session closes the port again
  // and fails at once.
  if (lPortPt == nullptr) {
    aSessionPt->isOpen = 0;
    return kPTErrCommunication;
  }
  if (aSessionPt->isOpen == 0) {
    lPortPt->portClose(lPortPt);
    return kPTErrCommunication;
  }

  lAnswer lReceived;
  const PTResult lResult = Exchange(aSessionPt, aLength, aValue, aKind, &lReceived);
  // This is written before the result is checked, so on failure it holds the kind last recorded by
  // AcceptData, possibly from an earlier transaction.
  if (aAnswerKindPt != nullptr) *aAnswerKindPt = aSessionPt->lastKind;
  if (lResult != kPTOk) {
    // Any failure closes the port and the session, so later transactions on this session fail at
    // the check above.
    lPortPt->portClose(lPortPt);
    aSessionPt->isOpen = 0;
    return lResult;
  }
  if (aAnswerLengthPt != nullptr) *aAnswerLengthPt = lReceived.sLength;
  if (aAnswerValuePt != nullptr) *aAnswerValuePt = lReceived.sValue;
  return kPTOk;
}
