#include "cObjectContainer.h"

#include "sdk_assert.h"

cObjectContainer::cObjectContainer() : mCount(0) {}

cObjectContainer::~cObjectContainer() = default;

bool cObjectContainer::AddAll(cObjectContainer* src) {
  if (src == nullptr || src->mCount == 0) return true;

  // Roll back to this count on failure: a failed Add may itself have left
  // an empty slot behind, so the slots to drop are not just the successes.
  const uint32_t lIdx = mCount;
  // Fixed up front, so that adding a container to itself ends.
  const uint32_t lSrcCount = src->mCount;
  src->ResetIterator();
  for (uint32_t i = 0; i < lSrcCount; ++i) {
    if (!Add(src->Next())) {
      SDK_ASSERT_AT(lIdx <= mCount, "SDKs/Tools/src/cObjectContainer", 51);
      if (mCount > lIdx) RemoveRange(lIdx, mCount - lIdx);
      return false;
    }
  }
  return true;
}
