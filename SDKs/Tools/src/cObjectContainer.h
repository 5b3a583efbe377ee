#pragma once

#include <cstdint>

#include "cObject.h"

// Interface of a container of cObject references with a built-in iterator.
// Items are returned without a new reference; a caller that keeps one takes
// its own with AddRef.
class cObjectContainer : public cObject {
 public:
  cObjectContainer();
  ~cObjectContainer() override;

  // Adds every item of the source in iteration order. On failure nothing
  // added by this call remains and the result is false.
  virtual bool AddAll(cObjectContainer* src);
  virtual void RemoveAll() = 0;
  virtual void ResetIterator() = 0;
  virtual cObject* Current() = 0;
  virtual cObject* Next() = 0;
  virtual cObject* GetAt(uint32_t index) = 0;
  virtual bool Add(cObject* obj) = 0;
  virtual bool Remove(cObject* obj) = 0;
  virtual bool Clear() = 0;
  virtual bool RemoveRange(uint32_t first, uint32_t count) = 0;

 protected:
  // Number of slots; an empty slot counts.
  uint32_t mCount;
};
