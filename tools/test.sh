#!/usr/bin/env bash
# Builds the development configuration (Debug, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake --preset dev
cmake --build --preset dev -j "$(nproc)"
ctest --preset dev -j "$(nproc)"
