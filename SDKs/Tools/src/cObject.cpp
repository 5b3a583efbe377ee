#include "cObject.h"

#include "sdk_assert.h"

cObject::cObject() : mDynDestructBl(false), mRefCnt(1) {}

cObject::~cObject() {
  // Either the creator destroys its sole reference, or the last Release does.
  SDK_ASSERT_AT((mRefCnt == 1) || (mDynDestructBl == (1 == 1)), "SDKs/Tools/src/cObject", 33);
}

cObject* cObject::AddRef() { return (++mRefCnt > 1) ? this : nullptr; }

void cObject::Release() {
  if (--mRefCnt <= 0) {
    mDynDestructBl = true;
    delete this;
  }
}
