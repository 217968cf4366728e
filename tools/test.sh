#!/usr/bin/env bash
# Builds the development configuration (Debug, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake --preset dev
cmake --build --preset dev -j "$(nproc)"
ctest --preset dev -j "$(nproc)"
# A short run of each fuzz target, so a regression in reading outside input fails here too.
if command -v clang++ >/dev/null 2>&1; then
  for target in json scene prefs service_files driver; do
    MW_FUZZ_BUILD_JOBS="$(nproc)" ./tools/fuzz.sh "$target" 15
  done
fi
