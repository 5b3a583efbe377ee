/*
 * Exercises cObjectArray through InspectableArray, checking after each operation both the slot
 * layout, written as letters with '-' for an empty slot, and that each item's reference count
 * equals one for the test plus one per slot holding it. Two case tables run each operation on a
 * freshly filled array; the second table wraps the operation in failing_allocation::Scope, so its
 * first nothrow allocation fails and the array must come out unchanged. The remaining tests follow
 * the iterator index across removals and past the end, and check that reads take no reference.
 * They also cover storing an item over itself and the releasing of items when the array dies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "counting_item.h"
#include "failing_allocation.h"

namespace {

// Every slot holding an item owns exactly one reference to it, on top of the
// test's own.
void ExpectOneReferencePerSlot(const ItemSet& items, const std::string& layout) {
  // std::count gives the slots holding each letter; for layout "aba", a must have a count of 3 and
  // b a count of 2.
  EXPECT_EQ(items.a.RefCount(), 1 + std::count(layout.begin(), layout.end(), 'a'));
  EXPECT_EQ(items.b.RefCount(), 1 + std::count(layout.begin(), layout.end(), 'b'));
  EXPECT_EQ(items.c.RefCount(), 1 + std::count(layout.begin(), layout.end(), 'c'));
}

// before and after are layouts in ItemSet letters, and result is the value operation is expected
// to return.
struct ArrayCase {
  const char* name;
  const char* before;
  std::function<bool(cObjectArray&, ItemSet&)> operation;
  bool result;
  const char* after;
};

// SetAt(3) on "a" grows the array to four slots, leaving 1 and 2 empty ("a--b"). SetAt(UINT32_MAX)
// would need UINT32_MAX + 1 slots, more than a uint32_t count holds. RemoveRange(1, UINT32_MAX)
// must clip to the end rather than wrap, leaving "a".
const ArrayCase kArrayCases[] = {
    {"add appends", "ab", [](cObjectArray& x, ItemSet& s) { return x.Add(&s.c); }, true, "abc"},
    {"add null appends an empty slot", "a", [](cObjectArray& x, ItemSet&) { return x.Add(nullptr); }, true, "a-"},
    {"add the same item twice", "a", [](cObjectArray& x, ItemSet& s) { return x.Add(&s.a); }, true, "aa"},
    {"set beyond the end leaves empty slots", "a", [](cObjectArray& x, ItemSet& s) { return x.SetAt(3, &s.b); }, true,
     "a--b"},
    {"set on an occupied slot replaces", "ab", [](cObjectArray& x, ItemSet& s) { return x.SetAt(0, &s.c); }, true,
     "cb"},
    {"set the item a slot already holds", "ab", [](cObjectArray& x, ItemSet& s) { return x.SetAt(1, &s.b); }, true,
     "ab"},
    {"set at the top index cannot grow", "a", [](cObjectArray& x, ItemSet& s) { return x.SetAt(UINT32_MAX, &s.b); },
     false, "a"},
    {"set null empties a slot", "ab", [](cObjectArray& x, ItemSet&) { return x.SetAt(0, nullptr); }, true, "-b"},
    {"remove null changes nothing", "ab", [](cObjectArray& x, ItemSet&) { return x.Remove(nullptr); }, true, "ab"},
    {"remove an absent item", "ab", [](cObjectArray& x, ItemSet& s) { return x.Remove(&s.c); }, false, "ab"},
    {"remove takes the first occurrence", "aba", [](cObjectArray& x, ItemSet& s) { return x.Remove(&s.a); }, true,
     "ba"},
    {"remove closes the gap", "abc", [](cObjectArray& x, ItemSet& s) { return x.Remove(&s.b); }, true, "ac"},
    {"remove the only item", "a", [](cObjectArray& x, ItemSet& s) { return x.Remove(&s.a); }, true, ""},
    {"remove from an empty array", "", [](cObjectArray& x, ItemSet& s) { return x.Remove(&s.a); }, false, ""},
    {"range starting at the end", "ab", [](cObjectArray& x, ItemSet&) { return x.RemoveRange(2, 1); }, false, "ab"},
    {"range in the middle", "abca", [](cObjectArray& x, ItemSet&) { return x.RemoveRange(1, 2); }, true, "aa"},
    {"range over empty slots", "a-b-", [](cObjectArray& x, ItemSet&) { return x.RemoveRange(0, 2); }, true, "b-"},
    {"range clipped at the end", "abc", [](cObjectArray& x, ItemSet&) { return x.RemoveRange(1, 10); }, true, "a"},
    {"range with all bits set", "abc", [](cObjectArray& x, ItemSet&) { return x.RemoveRange(1, UINT32_MAX); }, true,
     "a"},
    {"range of zero items", "ab", [](cObjectArray& x, ItemSet&) { return x.RemoveRange(0, 0); }, true, "ab"},
    {"range of the whole array", "ab", [](cObjectArray& x, ItemSet&) { return x.RemoveRange(0, 2); }, true, ""},
    {"clear", "a-b", [](cObjectArray& x, ItemSet&) { return x.Clear(); }, true, ""},
    {"clear an empty array", "", [](cObjectArray& x, ItemSet&) { return x.Clear(); }, true, ""},
    {"remove all", "aab",
     [](cObjectArray& x, ItemSet&) {
       // RemoveAll gives back nothing to compare, so the lambda reports true itself.
       x.RemoveAll();
       return true;
     },
     true, ""},
};

// Each case declares a fresh ItemSet before its array, so the array is destroyed first and
// releases its references while the items are still alive.
TEST(ObjectArrayTest, OperationsKeepOneReferencePerSlot) {
  for (const ArrayCase& tc : kArrayCases) {
    SCOPED_TRACE(tc.name);
    ItemSet items;
    InspectableArray array;
    items.Fill(array, tc.before);
    // This assertion confirms that Fill built the layout, so a later mismatch points at the
    // operation rather than the setup.
    ASSERT_EQ(items.Layout(array), tc.before);

    EXPECT_EQ(tc.operation(array, items), tc.result);
    EXPECT_EQ(items.Layout(array), tc.after);
    ExpectOneReferencePerSlot(items, tc.after);
  }
}

// Each of these allocates exactly once; when that allocation fails the
// array must be exactly as it was.
const ArrayCase kAllocationCases[] = {
    {"add", "ab", [](cObjectArray& x, ItemSet& s) { return x.Add(&s.c); }, false, "ab"},
    {"add to an empty array", "", [](cObjectArray& x, ItemSet& s) { return x.Add(&s.c); }, false, ""},
    {"set beyond the end", "a", [](cObjectArray& x, ItemSet& s) { return x.SetAt(4, &s.b); }, false, "a"},
    {"remove", "abc", [](cObjectArray& x, ItemSet& s) { return x.Remove(&s.b); }, false, "abc"},
    {"remove the only item", "a", [](cObjectArray& x, ItemSet& s) { return x.Remove(&s.a); }, false, "a"},
    {"remove a range", "abc", [](cObjectArray& x, ItemSet&) { return x.RemoveRange(0, 2); }, false, "abc"},
};

TEST(ObjectArrayTest, AllocationFailureLeavesTheArrayUnchanged) {
  for (const ArrayCase& tc : kAllocationCases) {
    SCOPED_TRACE(tc.name);
    ItemSet items;
    InspectableArray array;
    items.Fill(array, tc.before);
    bool result;
    {
      // Scope(1) fails the first nothrow allocation made inside the operation and disarms when the
      // block ends, so the checks below allocate normally.
      failing_allocation::Scope failNext(1);
      result = tc.operation(array, items);
    }
    EXPECT_EQ(result, tc.result);
    EXPECT_EQ(items.Layout(array), tc.after);
    ExpectOneReferencePerSlot(items, tc.after);
  }
}

TEST(ObjectArrayTest, EmptyingTheArrayFreesItsSlots) {
  ItemSet items;
  InspectableArray array;
  items.Fill(array, "ab");
  // A count of UINT32_MAX clips to the whole array; once every slot is gone, the storage is freed
  // as well, leaving Items null.
  ASSERT_TRUE(array.RemoveRange(0, UINT32_MAX));
  EXPECT_EQ(array.Items(), nullptr);
  EXPECT_EQ(array.Count(), 0u);
}

TEST(ObjectArrayTest, ClearOnANeverFilledArrayChangesNothing) {
  InspectableArray array;
  EXPECT_TRUE(array.Clear());
  EXPECT_EQ(array.Items(), nullptr);
  EXPECT_EQ(array.Count(), 0u);
  EXPECT_EQ(array.IterIdx(), 0u);
}

// After two Next calls IterIdx is 2. Removing a shifts "abc" to "bc" with count 2, so index 2 is
// past the end and Current is null. RemoveRange(0, 1) leaves "c", and the index still stays at 2.
TEST(ObjectArrayTest, RemovalsLeaveTheIteratorWhereItWas) {
  ItemSet items;
  InspectableArray array;
  items.Fill(array, "abc");
  array.Next();
  array.Next();
  ASSERT_TRUE(array.Remove(&items.a));
  EXPECT_EQ(array.IterIdx(), 2u);
  EXPECT_EQ(array.Current(), nullptr);  // now past the end
  ASSERT_TRUE(array.RemoveRange(0, 1));
  EXPECT_EQ(array.IterIdx(), 2u);
}

// With "a-b": Next returns a and moves to 1, where Current is null. The next Next returns that
// null and moves to 2, and the one after returns b and moves to 3. Later calls return null while
// the index keeps climbing (4, 5, 6) with no clamp at the end.
TEST(ObjectArrayTest, WalkingStopsAtEmptySlotsAndRunsPastTheEnd) {
  ItemSet items;
  InspectableArray array;
  items.Fill(array, "a-b");

  array.ResetIterator();
  EXPECT_EQ(array.Current(), &items.a);
  EXPECT_EQ(array.Next(), &items.a);
  EXPECT_EQ(array.Current(), nullptr);
  EXPECT_EQ(array.Next(), nullptr);
  EXPECT_EQ(array.Next(), &items.b);
  for (uint32_t idx = 4; idx <= 6; ++idx) {
    EXPECT_EQ(array.Next(), nullptr);
    EXPECT_EQ(array.IterIdx(), idx);
  }
  // GetAt past the last slot (index 3 of three) returns null.
  EXPECT_EQ(array.GetAt(2), &items.b);
  EXPECT_EQ(array.GetAt(3), nullptr);

  array.ResetIterator();
  EXPECT_EQ(array.IterIdx(), 0u);
  EXPECT_EQ(array.Next(), &items.a);
}

// A count of 2 is the test's own reference plus the single slot; GetAt, Current and Next add none.
TEST(ObjectArrayTest, ReadingTakesNoReference) {
  ItemSet items;
  InspectableArray array;
  items.Fill(array, "a");
  array.GetAt(0);
  array.Current();
  array.Next();
  EXPECT_EQ(items.a.RefCount(), 2);
}

TEST(ObjectArrayTest, StoringTheItemASlotSolelyOwnsKeepsItAlive) {
  int deletions = 0;
  InspectableArray array;
  auto* item = new CountingItem(&deletions);
  ASSERT_TRUE(array.Add(item));
  // From here on only the slot keeps the item alive, so dropping the old reference before taking
  // the new one would delete it.
  item->Release();  // the array holds the only reference now

  // deletions staying 0 and a count of 1 show that the slot ends with exactly one reference and
  // the item survives.
  EXPECT_TRUE(array.SetAt(0, array.GetAt(0)));
  EXPECT_EQ(deletions, 0);
  EXPECT_EQ(item->RefCount(), 1);
}

// kept starts at 1 and the array adds 1, making 2. onlyInArray is held only by the array after its
// Release, so destroying the array deletes it and brings kept back to 1, and the empty slot
// releases nothing.
TEST(ObjectArrayTest, DestroyingTheArrayReleasesEveryItem) {
  int deletions = 0;
  CountingItem kept;
  auto* onlyInArray = new CountingItem(&deletions);
  {
    cObjectArray array;
    array.Add(&kept);
    array.Add(onlyInArray);
    array.Add(nullptr);
    onlyInArray->Release();
    EXPECT_EQ(kept.RefCount(), 2);
  }
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(kept.RefCount(), 1);
}

TEST(ObjectArrayTest, AnArrayCanDieThroughItsOwnRelease) {
  int deletions = 0;
  auto* array = new cObjectArray;
  auto* item = new CountingItem(&deletions);
  array->Add(item);
  item->Release();

  // The AddRef/Release pair leaves the array alive. The final Release destroys the array, which
  // releases its item and deletes it, bringing deletions to 1.
  array->AddRef();
  array->Release();
  EXPECT_EQ(deletions, 0);
  array->Release();
  EXPECT_EQ(deletions, 1);
}

// A count of 0 makes a's AddRef refused. SetAt(1) returns false yet has already grown the array to
// two empty slots. The count is reset to 1 so that ItemSet ends in a normal state.
TEST(ObjectArrayTest, SettingAnItemThatRefusesAReferenceStillGrows) {
  ItemSet items;
  InspectableArray array;
  items.a.ForceRefCount(0);
  EXPECT_FALSE(array.SetAt(1, &items.a));
  EXPECT_EQ(items.Layout(array), "--");
  items.a.ForceRefCount(1);
}

}  // namespace
