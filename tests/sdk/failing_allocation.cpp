#include "failing_allocation.h"

#include <cstdlib>
#include <new>

// Replaces the plain (non-aligned) allocation functions of the whole test
// program. Every form of a new/delete pair must go to the same allocator,
// hence the throwing forms and the deletes are replaced as well.
namespace {

int gCountdown = 0;

bool FailThisOne() { return gCountdown > 0 && --gCountdown == 0; }

void* Allocate(std::size_t size) { return std::malloc(size != 0 ? size : 1); }

void* AllocateOrThrow(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace failing_allocation {

void FailNth(int n) { gCountdown = n; }

void Disarm() { gCountdown = 0; }

}  // namespace failing_allocation

void* operator new(std::size_t size) { return AllocateOrThrow(size); }

void* operator new[](std::size_t size) { return AllocateOrThrow(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return FailThisOne() ? nullptr : Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return FailThisOne() ? nullptr : Allocate(size);
}

void operator delete(void* p) noexcept { std::free(p); }

void operator delete[](void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t) noexcept { std::free(p); }

void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
