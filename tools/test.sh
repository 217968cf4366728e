#!/usr/bin/env bash
# Builds the development configuration (Debug, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# the whole test suite, then the full level check on the release build of the game alone: every
# solution under seeds 1 to 20 and the search for wins cheaper than the designers' (thousands of short
# plays: seconds optimised, far too slow under the sanitizers). A failure fails the run like a test.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake --preset dev
cmake --build --preset dev -j "$(nproc)"
ctest --preset dev -j "$(nproc)"
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target marbleway
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
./build/release/marbleway --check-levels --search --data-dir "$data"
# A short run of each fuzz target, so a regression in reading outside input fails here too.
if command -v clang++ >/dev/null 2>&1; then
  for target in json scene prefs service_files driver; do
    MW_FUZZ_BUILD_JOBS="$(nproc)" ./tools/fuzz.sh "$target" 15
  done
fi
