// The only memory functions of the fingerprint command interface and its link transport.
#pragma once

#include <cstddef>

void* PTMemAlloc(std::size_t aSize);
void PTMemFree(void* aBlockPt);
void PTMemCopy(void* aDestPt, const void* aSrcPt, std::size_t aSize);
void PTMemMove(void* aDestPt, const void* aSrcPt, std::size_t aSize);
void PTMemSet(void* aDestPt, int aValue, std::size_t aSize);
