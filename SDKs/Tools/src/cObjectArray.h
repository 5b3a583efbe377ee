#pragma once

#include <cstdint>

#include "cObjectContainer.h"

// Growable array of cObject references. It holds exactly mCount slots and
// reallocates on every growth and removal; the lists it carries are short.
// Every non-null slot owns one reference to its item.
class cObjectArray : public cObjectContainer {
 public:
  cObjectArray();
  ~cObjectArray() override;

  void RemoveAll() override;
  void ResetIterator() override;
  cObject* Current() override;
  cObject* Next() override;
  cObject* GetAt(uint32_t index) override;
  bool Add(cObject* obj) override;
  bool Remove(cObject* obj) override;
  bool Clear() override;
  bool RemoveRange(uint32_t first, uint32_t count) override;

  // Stores obj at index, growing the array with empty slots as needed and
  // releasing the item it replaces. False when the array could not grow or
  // obj refused a new reference.
  bool SetAt(uint32_t index, cObject* obj);

 protected:
  cObject** mItemsPt;
  uint32_t mIterIdx;
};
