#!/usr/bin/env bash
# Times the formatting step of a software drive's 64 MiB data disk against the same sfdisk, mkfs.fat and mtools
# commands run by hand, in interleaved pairs, in a Release build (build-release/).
#   scripts/bench-format.sh [PAIRS]   (default 90)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j "$(nproc)" --target format_step_benchmark
build-release/tests/platform/format_step_benchmark "${1:-90}"
