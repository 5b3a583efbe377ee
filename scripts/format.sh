#!/usr/bin/env bash
# Formats every C++ file of the tree in the project's style (.clang-format), or checks it with --check.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(-i)
[[ "${1:-}" == "--check" ]] && mode=(--dry-run -Werror)
git ls-files -z '*.cpp' '*.h' 'sdk/include/smartpointer' | xargs -0 clang-format-14 --style=file "${mode[@]}"
