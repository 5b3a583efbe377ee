/*
 * Carries the fingerprint module's byte stream inside the drive's secure messages. WriteBlock cuts
 * the output buffer into fmReq chunks no larger than sData, and each chunk is confirmed by a
 * response. ReadBlock polls the module and appends the data of each answer to the input buffer
 * until a block completes. Attach has to succeed first: it stores the crypto object that every
 * send and receive uses, and it waits out not-ready answers. Both buffers are fixed arrays of this
 * object, which the constructor hands to the base class.
 */
#include "device/cFMAZROComm.h"

#include <cstring>

#include "device/LinkClock.h"
#include "device/cAZROCrypto.h"
#include "device/le_fields.h"
#include "device/packet_layout.h"
#include "sdk_assert.h"
#include "wire/secure_messages.h"

namespace {

constexpr std::uint32_t kChunkPauseMs = 100;
constexpr std::uint32_t kPollPauseBeforeMs = 30;
constexpr std::uint32_t kPollPauseAfterMs = 70;
constexpr std::uint32_t kAttachAnswerPauseMs = 100;
constexpr std::uint32_t kAttachCyclePauseMs = 1000;
// The most polls in one read cycle, spent waiting for a complete block before the pending flag is
// looked at.
constexpr std::uint32_t kPollsPerCycle = 39;
// A module still "not ready" after this many attach cycles (over a minute) counts as failed.
constexpr std::uint32_t kAttachCycleLimit = 50;
// A module answers one frame per block; one that still reports more data pending after this many
// blocks in a single read is faulty (every poll answered 0x106 without data would never end).
constexpr std::uint32_t kReadCycleLimit = 32;
// The code and the size, two little-endian 16-bit fields, come before the data in every request
// and answer.
constexpr std::uint32_t kRequestHeader = 4;

// All the bits of the complete flag must be set. The code 0x106 is complete and also has the
// pending bit.
bool BlockComplete(std::uint16_t aCode) {
  return (aCode & azro::device::kModuleAnswerBlockComplete) == azro::device::kModuleAnswerBlockComplete;
}

}  // namespace

cFMAZROComm::cFMAZROComm() {
  mOutBufPt = mOutArea;
  mOutBufSize = sizeof(mOutArea);
  mInBufPt = mInArea;
  mInBufSize = sizeof(mInArea);
}

// The pointers are cleared here because the base destructor asserts that both are null.
cFMAZROComm::~cFMAZROComm() {
  mOutBufPt = nullptr;
  mInBufPt = nullptr;
}

bool cFMAZROComm::SendRequest(const fmReq* aFMReqPt) {
  if (mCryptoPt == nullptr) return false;
  SDK_ASSERT_AT(aFMReqPt->sSize <= sizeof(((fmReq*)__null)->sData), "device/cFMAZROComm.cpp", __LINE__);
  std::uint8_t lMessage[azro::wire::kSecureMessageMaxSize] = {};
  // A poll has size 0, so its message holds only the secure header and the 4-byte request header.
  const std::uint32_t lLength = azro::wire::kSecureMessageHeaderSize + kRequestHeader + aFMReqPt->sSize;
  azro::device::packet_layout::WriteMessageHeader(lMessage, azro::wire::kMsgFMRequest, lLength);
  std::uint8_t* lRequestPt = lMessage + azro::wire::kSecureMessageHeaderSize;
  azro::device::PutLe16(lRequestPt, aFMReqPt->sCode);
  azro::device::PutLe16(lRequestPt + 2, aFMReqPt->sSize);
  std::memcpy(lRequestPt + kRequestHeader, aFMReqPt->sData, aFMReqPt->sSize);
  return mCryptoPt->SendMessage(lMessage);
}

bool cFMAZROComm::ReceiveResponse(fmReq* aFMReqPt) {
  if (mCryptoPt == nullptr) return false;
  std::uint8_t lMessage[azro::wire::kSecureMessageMaxSize];
  if (!mCryptoPt->ReceiveMessage(lMessage)) return false;
  if (!azro::device::packet_layout::IsMessage(lMessage, azro::wire::kMsgFMResponse)) return false;
  const std::uint8_t* lAnswerPt = lMessage + azro::wire::kSecureMessageHeaderSize;
  const std::uint16_t lSize = azro::device::GetLe16(lAnswerPt + 2);
  // An answer that announces more than sData holds is refused before anything is copied, so
  // aFMReqPt is left unchanged.
  if (lSize > sizeof(aFMReqPt->sData)) return false;
  aFMReqPt->sCode = azro::device::GetLe16(lAnswerPt);
  aFMReqPt->sSize = lSize;
  std::memcpy(aFMReqPt->sData, lAnswerPt + kRequestHeader, lSize);
  return true;
}

bool cFMAZROComm::WriteBlock() {
  std::uint32_t lSent = 0;
  bool lOk = true;
  while (mOutCount != 0) {
    fmReq lRequest;
    // For example, 900 bytes go out as 384 and 384 with the more code, then 132 with the last
    // code.
    const bool lMore = mOutCount > sizeof(lRequest.sData);
    lRequest.sCode = lMore ? kFMReqWriteMore : kFMReqWriteLast;
    lRequest.sSize = static_cast<std::uint16_t>(lMore ? sizeof(lRequest.sData) : mOutCount);
    std::memcpy(lRequest.sData, mOutBufPt + lSent, lRequest.sSize);
    SleepMilliseconds(kChunkPauseMs);
    if (!SendRequest(&lRequest)) {
      lOk = false;
      break;
    }
    SleepMilliseconds(kChunkPauseMs);
    fmReq lAnswer;
    const bool lAnswered = ReceiveResponse(&lAnswer);
    if (lAnswered) {
      // A chunk counts as sent only once it has been answered.
      lSent += lRequest.sSize;
      mOutCount -= lRequest.sSize;
    }
    SleepMilliseconds(kChunkPauseMs);
    if (!lAnswered) {
      lOk = false;
      break;
    }
  }
  // What was not sent stays waiting at the start of the buffer.
  if (lSent != 0 && mOutCount != 0) std::memmove(mOutBufPt, mOutBufPt + lSent, mOutCount);
  return lOk;
}

bool cFMAZROComm::Poll(fmReq* aAnswerPt, std::uint32_t aPauseBeforeMs, std::uint32_t aPauseAfterSendMs) {
  fmReq lRequest;
  lRequest.sCode = kFMReqPoll;
  lRequest.sSize = 0;
  SleepMilliseconds(aPauseBeforeMs);
  if (!SendRequest(&lRequest)) return false;
  SleepMilliseconds(aPauseAfterSendMs);
  return ReceiveResponse(aAnswerPt);
}

bool cFMAZROComm::ReadBlock() {
  mInNext = 0;
  mInCount = 0;
  std::uint16_t lCode = 0;
  bool lLastOk = false;
  for (std::uint32_t lCycle = 0; lCycle < kReadCycleLimit; ++lCycle) {
    // The outer cycles bound a module that keeps reporting data pending. The inner polls wait for
    // the block to complete.
    for (std::uint32_t lPoll = 0; lPoll < kPollsPerCycle; ++lPoll) {
      fmReq lAnswer;
      lLastOk = Poll(&lAnswer, kPollPauseBeforeMs, kPollPauseAfterMs);
      if (lLastOk) {
        // A module that sends more than the input area holds before its block ends is faulty:
        // none of the block is kept, and the read fails.
        if (lAnswer.sSize > mInBufSize - mInCount) {
          mInCount = 0;
          return false;
        }
        std::memcpy(mInBufPt + mInCount, lAnswer.sData, lAnswer.sSize);
        mInCount += lAnswer.sSize;
        lCode = lAnswer.sCode;
      }
      // lCode keeps the code of the last successful answer, so a failed poll repeats the previous
      // check. Before any success lCode is 0, which never completes a block.
      if (BlockComplete(lCode)) break;
    }
    // The read returns after a failed last poll, or once the pending bit is clear: 0x006 returns
    // true and 0x106 starts another cycle. It also returns true after all 39 polls have run
    // without a complete block, when the last poll succeeded and no pending bit was seen.
    if (!lLastOk || (lCode & azro::device::kModuleAnswerMorePending) == 0) return lLastOk;
  }
  // Still more pending: none of it is kept, and the read fails.
  mInCount = 0;
  return false;
}

bool cFMAZROComm::Attach(cAZROCrypto* aCryptoPt) {
  mCryptoPt = aCryptoPt;
  if (mCryptoPt == nullptr) return false;
  bool lAnsweredBefore = false;
  for (std::uint32_t lCycle = 0; lCycle < kAttachCycleLimit; ++lCycle) {
    fmReq lFirst;
    fmReq lSecond;
    // One cycle is two polls a second apart, and the second answer decides the cycle.
    bool lAnswered = Poll(&lFirst, 0, kAttachAnswerPauseMs);
    if (lAnswered) {
      SleepMilliseconds(kAttachCyclePauseMs);
      lAnswered = Poll(&lSecond, 0, kAttachAnswerPauseMs);
    }
    if (!lAnswered) {
      // A module that answered in an earlier cycle but is silent now counts as attached. Silence
      // in the first cycle fails.
      if (lAnsweredBefore) return true;
      break;
    }
    lAnsweredBefore = true;
    // Codes 21 and 22 fail at once, and 8 and 19 start another cycle. Any other answer means the
    // module is attached.
    if (azro::device::ModuleAnswerFailed(lSecond.sCode)) break;
    if (!azro::device::ModuleAnswerNotReady(lSecond.sCode)) return true;
  }
  // Unbinding makes later SendRequest and ReceiveResponse calls return false at once.
  mCryptoPt = nullptr;
  return false;
}

bool cFMAZROComm::SetSessionState(std::uint8_t aState) {
  fmReq lRequest;
  lRequest.sCode = kFMReqSessionState;
  lRequest.sSize = 1;
  // Only bits 1 to 3 are kept: a state of 0xFF goes out as 0x0E.
  lRequest.sData[0] = aState & 0x0E;
  fmReq lAnswer;
  return SendRequest(&lRequest) && ReceiveResponse(&lAnswer);
}
