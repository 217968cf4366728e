#!/usr/bin/env bash
# Builds the release configuration and plays the game: in a window where a display exists, headless
# (the levels played by their solutions) otherwise. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target marbleway
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/release/marbleway "$@"
else
  echo "no display: playing headless"
  exec ./build/release/marbleway --headless --autoplay --seconds 120 "$@"
fi
