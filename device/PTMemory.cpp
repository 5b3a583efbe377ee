/*
 * Wraps the C library memory functions. Copy, move and fill skip zero sizes, so a null pointer
 * with size 0 never reaches memcpy, memmove or memset.
 */
#include "device/PTMemory.h"

#include <cstdlib>
#include <cstring>

void* PTMemAlloc(std::size_t aSize) { return std::malloc(aSize); }

void PTMemFree(void* aBlockPt) { std::free(aBlockPt); }

void PTMemCopy(void* aDestPt, const void* aSrcPt, std::size_t aSize) {
  if (aSize != 0) std::memcpy(aDestPt, aSrcPt, aSize);
}

void PTMemMove(void* aDestPt, const void* aSrcPt, std::size_t aSize) {
  if (aSize != 0) std::memmove(aDestPt, aSrcPt, aSize);
}

void PTMemSet(void* aDestPt, int aValue, std::size_t aSize) {
  if (aSize != 0) std::memset(aDestPt, aValue, aSize);
}
