#!/usr/bin/env bash
# Runs one libFuzzer target for a while: tools/fuzz.sh TARGET SECONDS [JOBS]
# TARGET is json, scene, prefs, service_files or driver. Builds build/fuzz with clang (only the
# libraries the targets need), seeds the corpus from the shipped assets and fuzz/seeds, and keeps what
# it learns in build/fuzz/corpus/TARGET. Exits non-zero, with the crashing input saved under
# build/fuzz/crashes/, when the target finds a fault.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: tools/fuzz.sh TARGET SECONDS}
seconds=${2:?usage: tools/fuzz.sh TARGET SECONDS}
case "$target" in
  json|scene|prefs|service_files|driver) ;;
  *) echo "unknown fuzz target \"$target\" (json, scene, prefs, service_files, driver)" >&2; exit 2 ;;
esac
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "SECONDS must be a whole number" >&2; exit 2; }

build=build/fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DMW_FUZZ=ON -DMW_BUILD_TESTS=OFF -DMW_BUILD_BENCH=OFF >/dev/null
fi
# Several runs may start at once; one build at a time.
flock "$build/.build-lock" cmake --build "$build" --target "fuzz_$target" -j "${MW_FUZZ_BUILD_JOBS:-6}" >/dev/null

corpus="$build/corpus/$target"
crashes="$build/crashes/$target"
mkdir -p "$corpus" "$crashes"
seeds=(fuzz/seeds/"$target")
case "$target" in
  json|scene) seeds+=(assets) ;;
esac
seed_dirs=()
for s in "${seeds[@]}"; do [ -d "$s" ] && seed_dirs+=("$s"); done

# Assets are seeds only when they are JSON files; libFuzzer reads every file of a folder it is given.
if [ "$target" = json ] || [ "$target" = scene ]; then
  flat="$build/seeds/$target"
  rm -rf "$flat" && mkdir -p "$flat"
  find assets -name '*.json' -print0 | while IFS= read -r -d '' f; do cp "$f" "$flat/$(echo "$f" | tr / _)"; done
  seed_dirs=("$flat")
  [ -d "fuzz/seeds/$target" ] && seed_dirs+=("fuzz/seeds/$target")
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
log="$build/fuzz-$target.log"
set +e
"$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len=65536 \
  -artifact_prefix="$crashes/" -print_final_stats=1 "$corpus" "${seed_dirs[@]}" >"$log" 2>&1
code=$?
set -e
runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
if [ $code -ne 0 ]; then
  echo "fuzz $target: FAULT after ${runs:-?} runs ($cov); see $log and $crashes/"
  grep -m5 -E "ERROR|runtime error|fuzz check failed|SUMMARY" "$log" || true
  exit 1
fi
echo "fuzz $target: ${runs:-?} runs in ${seconds}s, 0 crashes ($cov, corpus $(ls "$corpus" | wc -l) files)"
