/*
 * Keeps an array of cObject pointers sized exactly to mCount, where each non-null slot holds one
 * reference that is taken with AddRef and given back with Release when the slot is overwritten,
 * removed or cleared. SetAt grows the array and Add appends through it, while Remove and
 * RemoveRange copy the survivors into a smaller buffer. A failed allocation returns false and
 * leaves the array unchanged. The cursor mIterIdx serves ResetIterator, Current and Next, and
 * RemoveAll resets it to 0.
 */
#include "cObjectArray.h"

#include <new>

cObjectArray::cObjectArray() : mItemsPt(nullptr), mIterIdx(0) {}

cObjectArray::~cObjectArray() { Clear(); }

void cObjectArray::RemoveAll() {
  for (uint32_t i = 0; i < mCount; ++i) {
    if (mItemsPt[i] != nullptr) {
      mItemsPt[i]->Release();
      mItemsPt[i] = nullptr;
    }
  }
  delete[] mItemsPt;
  mItemsPt = nullptr;
  mCount = 0;
  mIterIdx = 0;
}

bool cObjectArray::Clear() {
  if (mItemsPt != nullptr) RemoveAll();
  return true;
}

void cObjectArray::ResetIterator() { mIterIdx = 0; }

cObject* cObjectArray::Current() { return mIterIdx < mCount ? mItemsPt[mIterIdx] : nullptr; }

// Returns the item under the cursor, then advances; past the end it returns null.
cObject* cObjectArray::Next() {
  cObject* item = Current();
  ++mIterIdx;
  return item;
}

cObject* cObjectArray::GetAt(uint32_t index) { return index < mCount ? mItemsPt[index] : nullptr; }

bool cObjectArray::Add(cObject* obj) { return SetAt(mCount, obj); }

bool cObjectArray::SetAt(uint32_t index, cObject* obj) {
  // Growing copies the old slots and fills the new ones with null; e.g. 2 slots and SetAt(4, x)
  // give 5 slots, 2 to 4 empty, before x goes into slot 4.
  if (index >= mCount) {
    // index + 1 would wrap to an empty array at the top of the range.
    cObject** grown = index < UINT32_MAX ? new (std::nothrow) cObject*[index + 1] : nullptr;
    if (grown != nullptr) {
      for (uint32_t i = 0; i < mCount; ++i) grown[i] = mItemsPt[i];
      for (uint32_t i = mCount; i <= index; ++i) grown[i] = nullptr;
      delete[] mItemsPt;
      mItemsPt = grown;
      mCount = index + 1;
    }
  }
  if (index >= mCount) return false;

  // New reference before the old one goes: storing the item a slot already
  // holds must not free it in between.
  cObject* previous = mItemsPt[index];
  mItemsPt[index] = obj != nullptr ? obj->AddRef() : nullptr;
  if (previous != nullptr) previous->Release();
  // False when obj refused the reference; the slot is then left empty, and its previous item has
  // still been released.
  return obj == nullptr || mItemsPt[index] != nullptr;
}

bool cObjectArray::Remove(cObject* obj) {
  if (obj == nullptr) return true;

  // Only the first slot holding obj is removed.
  uint32_t found = 0;
  while (found < mCount && mItemsPt[found] != obj) ++found;
  if (found == mCount) return false;

  cObject** shrunk = new (std::nothrow) cObject*[mCount - 1];
  if (shrunk == nullptr) return false;
  for (uint32_t i = 0; i < found; ++i) shrunk[i] = mItemsPt[i];
  for (uint32_t i = found + 1; i < mCount; ++i) shrunk[i - 1] = mItemsPt[i];
  obj->Release();
  delete[] mItemsPt;
  mItemsPt = shrunk;
  --mCount;
  return true;
}

bool cObjectArray::RemoveRange(uint32_t first, uint32_t count) {
  if (first >= mCount) return false;

  const uint32_t removed = count < mCount - first ? count : mCount - first;
  // Removing every slot frees the buffer rather than allocating an empty one.
  if (removed == mCount) return Clear();

  cObject** shrunk = new (std::nothrow) cObject*[mCount - removed];
  if (shrunk == nullptr) return false;
  const uint32_t end = first + removed;
  for (uint32_t i = first; i < end; ++i) {
    if (mItemsPt[i] != nullptr) mItemsPt[i]->Release();
  }
  for (uint32_t i = 0; i < first; ++i) shrunk[i] = mItemsPt[i];
  for (uint32_t i = end; i < mCount; ++i) shrunk[i - removed] = mItemsPt[i];
  delete[] mItemsPt;
  mItemsPt = shrunk;
  mCount -= removed;
  return true;
}
