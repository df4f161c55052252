#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy (bugprone-*, performance-*)
# over the program's own sources: not the tests, the benchmarks or the fuzz
# target. It reads the compile commands of the release build, which must have
# been configured and built (for the generated headers) first; a finding fails.
#   scripts/tidy.sh
set -euo pipefail
cd "$(dirname "$0")/.."

folders='core|dialogs|filesystem|process|archive|filelist|mobicheck|conversion|app'
run-clang-tidy -quiet -p build/release -j "$(nproc)" "^$PWD/($folders)/"
