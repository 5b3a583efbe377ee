#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "counting_item.h"
#include "failing_allocation.h"

namespace {

// Another implementation of the container interface: its Add, on the chosen
// call, throws its whole content away and fails. AddAll must notice that it
// cannot roll back to where it started.
class SelfEmptyingArray : public InspectableArray {
 public:
  explicit SelfEmptyingArray(int failingAdd) : mFailingAdd(failingAdd) {}
  bool Add(cObject* obj) override {
    if (++mAdds == mFailingAdd) {
      RemoveAll();
      return false;
    }
    return InspectableArray::Add(obj);
  }

 private:
  int mFailingAdd;
  int mAdds = 0;
};

// Five items in a source array; each held by the test and by the source.
struct FiveItemSource {
  std::array<CountingItem, 5> items;
  InspectableArray source;

  FiveItemSource() {
    for (CountingItem& item : items) source.Add(&item);
  }

  void ExpectOnlyTestAndSourceHold() const {
    for (const CountingItem& item : items) EXPECT_EQ(item.RefCount(), 2);
  }
};

TEST(AddAllTest, NullOrEmptySourceSucceedsWithoutChange) {
  ItemSet items;
  InspectableArray target;
  items.Fill(target, "a");
  InspectableArray empty;

  EXPECT_TRUE(target.AddAll(nullptr));
  EXPECT_TRUE(target.AddAll(&empty));
  EXPECT_EQ(items.Layout(target), "a");
}

TEST(AddAllTest, AppendsEverySlotInIterationOrder) {
  ItemSet items;
  InspectableArray source;
  InspectableArray target;
  items.Fill(source, "b-c");
  items.Fill(target, "a");
  source.Next();  // AddAll starts the source's walk over

  EXPECT_TRUE(target.AddAll(&source));
  EXPECT_EQ(items.Layout(target), "ab-c");
  EXPECT_EQ(items.b.RefCount(), 3);
}

TEST(AddAllTest, AddingAnArrayToItselfDoublesIt) {
  ItemSet items;
  InspectableArray array;
  items.Fill(array, "ab");
  EXPECT_TRUE(array.AddAll(&array));
  EXPECT_EQ(items.Layout(array), "abab");
}

enum class Failure { OutOfMemory, ReferenceRefused };

struct RollbackCase {
  Failure failure;
  int failingAdd;  // 1-based, of the five
  const char* targetBefore;
};

// Whatever the failing Add left behind (nothing, or an empty slot it grew),
// the target ends exactly as it was before the call.
TEST(AddAllTest, FailedAddRollsBackEverythingAddedByTheCall) {
  const RollbackCase cases[] = {
      {Failure::OutOfMemory, 3, ""},       {Failure::OutOfMemory, 3, "ab"},      {Failure::OutOfMemory, 1, "a"},
      {Failure::OutOfMemory, 5, ""},       {Failure::ReferenceRefused, 3, ""},   {Failure::ReferenceRefused, 3, "ab"},
      {Failure::ReferenceRefused, 1, "a"}, {Failure::ReferenceRefused, 5, "a-"},
  };
  for (const RollbackCase& tc : cases) {
    SCOPED_TRACE(testing::Message() << (tc.failure == Failure::OutOfMemory ? "out of memory" : "refused") << " at add "
                                    << tc.failingAdd << " into \"" << tc.targetBefore << "\"");
    ItemSet held;
    FiveItemSource five;
    InspectableArray target;
    held.Fill(target, tc.targetBefore);

    CountingItem& failing = five.items[tc.failingAdd - 1];
    bool result;
    if (tc.failure == Failure::OutOfMemory) {
      // Each Add of the target grows it by one allocation.
      failing_allocation::Scope failAt(tc.failingAdd);
      result = target.AddAll(&five.source);
    } else {
      failing.ForceRefCount(0);  // dying: its AddRef is refused
      result = target.AddAll(&five.source);
      failing.ForceRefCount(2);
    }

    EXPECT_FALSE(result);
    EXPECT_EQ(held.Layout(target), tc.targetBefore);
    five.ExpectOnlyTestAndSourceHold();
  }
}

TEST(AddAllDeathTest, RollbackBelowTheContainerAborts) {
  EXPECT_DEATH(
      {
        ItemSet items;
        SelfEmptyingArray target(2);
        items.Fill(target, "a");  // first Add
        InspectableArray source;
        items.Fill(source, "b");
        target.AddAll(&source);
      },
      testing::HasSubstr("SDKs/Tools/src/cObjectContainer:51: failed assertion `lIdx <= mCount'\n"));
}

}  // namespace
