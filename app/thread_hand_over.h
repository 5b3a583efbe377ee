// Hand-overs between threads that go through the toolkit's own queues and locks, which the thread
// sanitizer cannot see (the toolkit is not built with it): the handing thread releases the object
// just before the hand-over, the taking thread acquires it just after. Outside a thread-sanitizer
// build both are nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define AZRO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define AZRO_THREAD_SANITIZER 1
#endif
#endif

#ifdef AZRO_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace azro::handover {

// Handing thread: what it did so far comes before what the taking thread does after acquire().
inline void release([[maybe_unused]] const void* object) {
#ifdef AZRO_THREAD_SANITIZER
  __tsan_release(const_cast<void*>(object));
#endif
}

// Taking thread, once the toolkit has ordered the hand-over after the release.
inline void acquire([[maybe_unused]] const void* object) {
#ifdef AZRO_THREAD_SANITIZER
  __tsan_acquire(const_cast<void*>(object));
#endif
}

}  // namespace azro::handover
