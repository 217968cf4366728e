#!/usr/bin/env bash
# tools/bench/startup.sh [RUNS] [-- startup_bench options]: runs the start-up benchmark RUNS times (5 by
# default) on the release build and prints the median of each figure, then the machine's load.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=5
if [[ $# -gt 0 && "$1" =~ ^[0-9]+$ ]]; then runs=$1; shift; fi
[[ $# -gt 0 && "$1" == "--" ]] && shift
bench=build/release/tools/bench/startup_bench
if [[ ! -x "$bench" ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j 4 --target startup_bench >/dev/null
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for ((i = 0; i < runs; ++i)); do "$bench" "$@" >>"$out"; done
# Numbers: the median over the runs; text (the driver): as given.
awk -F= '
  { if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } values[$1] = values[$1] " " $2 }
  END {
    for (i = 1; i <= n; ++i) {
      k = order[i]; m = split(substr(values[k], 2), v, " ")
      if (v[1] !~ /^-?[0-9.]+$/) { print k "=" v[1]; continue }
      for (a = 1; a <= m; ++a) for (b = a + 1; b <= m; ++b) if (v[b] + 0 < v[a] + 0) { t = v[a]; v[a] = v[b]; v[b] = t }
      med = (m % 2) ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
      print k "=" med
    }
  }' "$out"
echo "runs=$runs"
echo "load_average=$(cut -d' ' -f1-3 /proc/loadavg)"
