#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer) and runs them.
#   scripts/fuzz.sh [SECONDS] [TARGET...]   each target (default: all) for SECONDS (default 60)
#   scripts/fuzz.sh --ci                    replays every seed corpus, then runs each target for 10 seconds
# New inputs go to build-fuzz/corpus/<target>/; an input that fails is saved in build-fuzz/findings/ and the
# script ends with status 1. Targets and seed corpora: tests/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."

replay=0
seconds=60
if [[ "${1:-}" == "--ci" ]]; then
  replay=1
  seconds=10
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAZRO_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzzers

targets=("$@")
if ((${#targets[@]} == 0)); then
  for seeds in tests/fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

findings=build-fuzz/findings
mkdir -p "$findings"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for target in "${targets[@]}"; do
  program=build-fuzz/tests/fuzz/${target}_fuzz
  seeds=tests/fuzz/corpus/$target
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  if ((replay)) && ! "$program" -runs=0 -artifact_prefix="$findings/$target-" "$seeds" >"$findings/$target.log" 2>&1; then
    failed+=("$target (seed corpus)")
    continue
  fi
  echo "fuzzing $target for ${seconds}s"
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/$target-" \
      "$corpus" "$seeds" >"$findings/$target.log" 2>&1; then
    failed+=("$target")
  fi
done

if ((${#failed[@]})); then
  for target in "${failed[@]}"; do echo "fuzz finding: $target" >&2; done
  tail -n 40 "$findings"/*.log >&2
  # The inputs themselves, so that a finding survives the build folder.
  for input in "$findings"/*-crash-* "$findings"/*-leak-* "$findings"/*-timeout-* "$findings"/*-oom-*; do
    [[ -e "$input" ]] && { echo "$input (base64):" >&2; base64 "$input" >&2; }
  done
  exit 1
fi
echo "fuzz: ${#targets[@]} passed, 0 failed"
