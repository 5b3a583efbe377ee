#pragma once

#include <cstdio>
#include <cstdlib>

// Assertions of the SDK and the layers built on it. The message names the
// source by a fixed text and line rather than __FILE__/__LINE__, so that the
// report stays the same wherever the tree is built.
namespace VelmoSDK {

[[noreturn]] inline void AssertionFailed(const char* file, unsigned line, const char* expression) {
  std::fprintf(stderr, "%s:%u: failed assertion `%s'\n", file, line, expression);
  std::abort();
}

}  // namespace VelmoSDK

#define SDK_ASSERT_AT(expr, file, line) \
  ((expr) ? static_cast<void>(0) : ::VelmoSDK::AssertionFailed((file), (line), #expr))
