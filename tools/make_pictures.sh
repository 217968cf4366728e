#!/usr/bin/env bash
# Remakes the pictures the shop and the gallery show: every catalogue item and every level of the
# build order, rendered by the game (development build) into assets/resources/ItemsThumbnails/,
# then the data that names them. Rerun it after adding a level or an item, and commit the result.
# Usage: tools/make_pictures.sh [BUILD_DIR]   (default build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
data=$(mktemp -d)
# Pictures are drawn with the full look even where the driver is a software one.
export MW_SOFTWARE_GL=${MW_SOFTWARE_GL:-0}
trap 'rm -rf "$data"' EXIT
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} "$build/marbleway" --dev --data-dir "$data" --thumbnails
python3 tools/cosmetics/make_cosmetics.py >/dev/null
if [ -f tools/gallery/make_gallery.py ]; then python3 tools/gallery/make_gallery.py; fi
