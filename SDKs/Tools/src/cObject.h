#pragma once

#include <cstdint>

// Root of the SDK object model: an intrusive, non-atomic reference count.
// The creator owns the first reference; the last Release deletes the object.
class cObject {
 public:
  cObject();
  virtual ~cObject();

  // Takes one more reference. Null when the object was already dying
  // (count at 0 or below before the call): such an object cannot be kept.
  cObject* AddRef();
  // Gives one reference back; deletes the object when none is left.
  void Release();

  cObject(const cObject&) = delete;
  cObject& operator=(const cObject&) = delete;

 protected:
  bool mDynDestructBl : 1;
  int32_t mRefCnt;
};
