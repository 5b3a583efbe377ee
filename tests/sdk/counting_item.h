#pragma once

#include <cstdint>
#include <string>

#include "cObjectArray.h"

// An item that counts its own deletions and lets a test read its reference
// count, or force it, to reach the states of a dying object.
class CountingItem : public cObject {
 public:
  explicit CountingItem(int* deletions = nullptr) : mDeletions(deletions) {}
  ~CountingItem() override {
    if (mDeletions != nullptr) ++*mDeletions;
  }

  int32_t RefCount() const { return mRefCnt; }
  void ForceRefCount(int32_t count) { mRefCnt = count; }

 private:
  int* mDeletions;
};

// The array with its fields open for inspection.
class InspectableArray : public cObjectArray {
 public:
  uint32_t Count() const { return mCount; }
  cObject* const* Items() const { return mItemsPt; }
  uint32_t IterIdx() const { return mIterIdx; }
};

// Three named items a, b, c held by the test itself (one reference each),
// and an array's contents written as letters, '-' for an empty slot.
// Declare the set before the arrays that hold its items.
struct ItemSet {
  CountingItem a, b, c;

  cObject* ByLetter(char letter) {
    switch (letter) {
      case 'a': return &a;
      case 'b': return &b;
      case 'c': return &c;
      default: return nullptr;
    }
  }

  char LetterOf(const cObject* item) const {
    if (item == nullptr) return '-';
    return item == &a ? 'a' : item == &b ? 'b' : item == &c ? 'c' : '?';
  }

  std::string Layout(const InspectableArray& array) const {
    std::string text;
    for (uint32_t i = 0; i < array.Count(); ++i) text += LetterOf(array.Items()[i]);
    return text;
  }

  void Fill(cObjectArray& array, const std::string& layout) {
    for (char letter : layout) array.Add(ByLetter(letter));
  }
};
