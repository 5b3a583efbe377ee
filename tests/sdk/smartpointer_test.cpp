/*
 * Tests SmartPtr's shared count cell. Every pointer, even a null or default one, owns or shares a
 * heap cell whose count UseCount reports. Copies and assignments join the source's cell, the
 * pointee is deleted when the last holder of its cell goes, and Swap trades pointee and cell
 * without counting. Tracked and Node add to a caller's int on deletion, so each test sees exactly
 * when pointees die.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <smartpointer>

#include "failing_allocation.h"

namespace {

using VelmoSDK::SmartPtr;

// A pointee that records its deletion.
struct Tracked {
  explicit Tracked(int* deletions, int value = 0) : deletions(deletions), value(value) {}
  ~Tracked() { ++*deletions; }
  int* deletions;
  int value;
};

using TrackedPtr = SmartPtr<Tracked>;

TEST(SmartPtrTest, DefaultPointerHasACellOfItsOwn) {
  TrackedPtr first;
  TrackedPtr second;
  EXPECT_EQ(first.UseCount(), 1);
  EXPECT_EQ(second.UseCount(), 1);
  second.Swap(first);  // distinct cells: nothing shared by swapping
  EXPECT_EQ(first.UseCount(), 1);
}

TEST(SmartPtrTest, PointeeLivesUntilTheLastCopyGoes) {
  int deletions = 0;
  auto* first = new TrackedPtr(new Tracked(&deletions, 7));
  auto* second = new TrackedPtr(*first);
  const TrackedPtr& constFirst = *first;
  auto* third = new TrackedPtr(constFirst);
  EXPECT_EQ(third->UseCount(), 3);
  EXPECT_EQ((*second)->value, 7);

  delete first;
  delete third;
  EXPECT_EQ(deletions, 0);
  EXPECT_EQ(second->UseCount(), 1);
  delete second;
  EXPECT_EQ(deletions, 1);
}

TEST(SmartPtrTest, NullPointerCanBeCopiedAndDestroyed) {
  TrackedPtr empty(nullptr);
  {
    TrackedPtr copy(empty);
    TrackedPtr assigned;
    assigned = copy;
    // The null pointer still has a cell, so the copy and the assignment both join it: 1 + 2 = 3.
    EXPECT_EQ(empty.UseCount(), 3);
  }
  // Both copies left the scope and gave back their shares.
  EXPECT_EQ(empty.UseCount(), 1);
}

// Assignment a = b, from a chosen starting state.
struct AssignCase {
  const char* name;
  bool aSharedElsewhere;  // a's pointee also held by another pointer
  bool sameCell;          // a and b already share their cell
  bool selfAssignment;
  int aDeletions;  // of a's former pointee
  int aCount;      // a's count afterwards
};

TEST(SmartPtrTest, AssignmentGivesBackTheOldShare) {
  // In the first row a alone held pointee 1, so a = b deletes it and a joins b's cell at count 2.
  // Another holder or an already shared cell keeps it alive. Self-assignment leaves a's sole share
  // at 1.
  const AssignCase cases[] = {
      {"a held its only share", false, false, false, 1, 2},
      {"a's pointee shared elsewhere", true, false, false, 0, 2},
      {"a and b share one cell", false, true, false, 0, 2},
      {"self-assignment", false, false, true, 0, 1},
  };
  for (const AssignCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    int aDeletions = 0;
    int bDeletions = 0;
    TrackedPtr a(new Tracked(&aDeletions, 1));
    TrackedPtr b(new Tracked(&bDeletions, 2));
    TrackedPtr other;
    if (tc.aSharedElsewhere) other = a;
    if (tc.sameCell) b = a;  // b's own pointee goes here

    if (tc.selfAssignment) {
      // Goes through a reference, so the statement is a real self-assignment without being written
      // as a = a.
      TrackedPtr& alias = a;
      a = alias;
    } else {
      a = b;
    }

    EXPECT_EQ(aDeletions, tc.aDeletions);
    EXPECT_EQ(a.UseCount(), tc.aCount);
    // Afterwards b shares a's cell. The exception is self-assignment, where b keeps its own cell
    // with count 1.
    EXPECT_EQ(b.UseCount(), tc.selfAssignment ? 1 : tc.aCount);
    EXPECT_EQ(a->value, tc.selfAssignment || tc.sameCell ? 1 : 2);
  }
}

TEST(SmartPtrTest, AssignmentFromAConstSourceShares) {
  int deletions = 0;
  const TrackedPtr source(new Tracked(&deletions, 4));
  TrackedPtr target;
  target = source;
  EXPECT_EQ(source.UseCount(), 2);
  EXPECT_EQ(target->value, 4);
}

TEST(SmartPtrTest, SwapExchangesPointeesAndCellsWithoutCounting) {
  int deletions = 0;
  TrackedPtr a(new Tracked(&deletions, 1));
  TrackedPtr aCopy(a);
  TrackedPtr b(new Tracked(&deletions, 2));

  a.Swap(b);
  EXPECT_EQ(a->value, 2);
  // aCopy stays with the old cell, so b now reports 2 while a has b's former cell at 1.
  EXPECT_EQ(a.UseCount(), 1);
  EXPECT_EQ(b->value, 1);
  EXPECT_EQ(b.UseCount(), 2);
  EXPECT_EQ(deletions, 0);
}

// A description that holds further descriptions, like a drive with its
// volumes and its entry: the tree goes with its last holder.
struct Node {
  Node(int* deletions) : self(deletions) {}
  Tracked self;
  std::list<SmartPtr<Node>> children;
};

TEST(SmartPtrTest, LastShareOfATreeDeletesWhatNoOneElseShares) {
  int deletions = 0;
  SmartPtr<Node> keptChild(new Node(&deletions));
  {
    SmartPtr<Node> root(new Node(&deletions));
    root->children.push_back(SmartPtr<Node>(new Node(&deletions)));
    root->children.push_back(keptChild);
    root->children.front()->children.push_back(SmartPtr<Node>(new Node(&deletions)));
  }
  // The root, its first child and that child's child are deleted. keptChild survives because the
  // test still holds it, and its count drops back to 1.
  EXPECT_EQ(deletions, 3);
  EXPECT_EQ(keptChild.UseCount(), 1);
}

TEST(SmartPtrDeathTest, DereferencingNullAborts) {
  EXPECT_DEATH(
      {
        TrackedPtr empty;
        (void)empty->value;
      },
      testing::HasSubstr("include/smartpointer:301: failed assertion `val'\n"));
}

TEST(SmartPtrDeathTest, CountCellAllocationFailureAborts) {
  EXPECT_DEATH(
      {
        failing_allocation::Scope failNext(1);
        TrackedPtr empty;
      },
      testing::HasSubstr("include/smartpointer:184: failed assertion `pCount_'\n"));
}

}  // namespace
