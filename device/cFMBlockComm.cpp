/*
 * Gives byte-at-a-time access to the subclass's block buffers. GetChar refills through ReadBlock
 * once every byte has been consumed, PutChar makes room through WriteBlock when the output is
 * full, and Flush sends whatever is waiting.
 */
#include "device/cFMBlockComm.h"

#include "sdk_assert.h"

cFMBlockComm::~cFMBlockComm() {
  SDK_ASSERT_AT(mInBufPt == nullptr, "device/cFMBlockComm.cpp", __LINE__);
  SDK_ASSERT_AT(mOutBufPt == nullptr, "device/cFMBlockComm.cpp", __LINE__);
}

void cFMBlockComm::ResetInput() {
  mInCount = 0;
  mInNext = 0;
}

void cFMBlockComm::ResetOutput() { mOutCount = 0; }

bool cFMBlockComm::GetChar(std::uint8_t* aBytePt) {
  SDK_ASSERT_AT(mInNext <= mInCount, "device/cFMBlockComm.cpp", __LINE__);
  if (mInNext == mInCount) {
    // A read that succeeds but brings no bytes still fails, so mInNext never passes mInCount.
    if (!ReadBlock() || mInNext == mInCount) return false;
  }
  if (aBytePt != nullptr) *aBytePt = mInBufPt[mInNext];
  ++mInNext;
  return true;
}

bool cFMBlockComm::PutChar(std::uint8_t aByte) {
  SDK_ASSERT_AT(mOutCount <= mOutBufSize, "device/cFMBlockComm.cpp", __LINE__);
  if (mOutCount == mOutBufSize) {
    // A partial send can leave the buffer full, and then the byte is refused.
    if (!WriteBlock() || mOutCount == mOutBufSize) return false;
  }
  mOutBufPt[mOutCount++] = aByte;
  return true;
}

bool cFMBlockComm::Flush() { return mOutCount == 0 || WriteBlock(); }
