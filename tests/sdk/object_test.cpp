/*
 * Checks the SDK object's reference count through CountingItem, which adds one to a caller's int
 * when it is deleted. Creation holds one share, the last Release deletes, and deleting while
 * others still hold shares aborts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "counting_item.h"

namespace {

TEST(ObjectTest, CreatorOwnsTheFirstReferenceAndTheLastReleaseDeletes) {
  int deletions = 0;
  auto* item = new CountingItem(&deletions);
  EXPECT_EQ(item->RefCount(), 1);

  EXPECT_EQ(item->AddRef(), item);
  EXPECT_EQ(item->RefCount(), 2);

  item->Release();
  EXPECT_EQ(deletions, 0);
  EXPECT_EQ(item->RefCount(), 1);

  item->Release();
  EXPECT_EQ(deletions, 1);
}

TEST(ObjectTest, AddRefOnADyingObjectIsRefusedButStillCounts) {
  for (int32_t dying : {0, -1}) {
    CountingItem item;
    item.ForceRefCount(dying);
    EXPECT_EQ(item.AddRef(), nullptr) << "count " << dying;
    // A refused AddRef still increments, so 0 becomes 1 and -1 becomes 0.
    EXPECT_EQ(item.RefCount(), dying + 1);
    // Sets the count back to one share, so destroying the stack item at the end of each turn falls
    // in the sole-reference case.
    item.ForceRefCount(1);
  }
}

TEST(ObjectTest, DirectDeletionWithASoleReferenceIsAllowed) {
  int deletions = 0;
  delete new CountingItem(&deletions);
  EXPECT_EQ(deletions, 1);
}

TEST(ObjectDeathTest, DestroyingAnObjectOthersStillReferenceAborts) {
  EXPECT_DEATH(
      {
        auto* item = new CountingItem;
        item->AddRef();
        delete item;
      },
      testing::HasSubstr("SDKs/Tools/src/cObject:33: failed assertion "
                         "`(mRefCnt == 1) || (mDynDestructBl == (1 == 1))'\n"));
}

}  // namespace
