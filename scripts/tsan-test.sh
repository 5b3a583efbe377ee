#!/usr/bin/env bash
# Builds the test programs whose tests run threads under ThreadSanitizer and runs their tests. Only reports that lie
# wholly inside the toolkit's own uninstrumented libraries are suppressed (tests/tsan.supp).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAZRO_TSAN=ON
cmake --build build-tsan -j "$jobs" --target thread_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir build-tsan -L threads --output-on-failure -j "$jobs" --timeout 300
