#!/bin/bash
# physics_bench's engine and raw Bullet boards counted in instructions (callgrind), for each contact
# path: the engine's measured steps (EngineBoard::Step) against the raw world's (RawBoard::Step), and
# the engine's steps against the Bullet step inside them (what the engine adds, on one trajectory).
# Prints `name=value` lines. Usage: tools/bench/physics_bench.sh [path/to/physics_bench]
set -euo pipefail
bench=${1:-build/release/tools/bench/physics_bench}
command -v valgrind >/dev/null || { echo "physics_bench.sh: valgrind is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Inclusive instructions of the function named $2 (a callgrind_annotate line's end) in profile $1.
inclusive() {
    callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
        awk -v f="$2" '!done && index($0, f) { gsub(",", "", $1); print $1; done = 1 }'
}

for arg in 1 0; do
    if [ "$arg" = 1 ]; then path=sphere_contacts; else path=general; fi
    for side in EngineBoard RawBoard; do
        valgrind --tool=callgrind --callgrind-out-file="$work/$side.$arg" --collect-atstart=no \
            "--toggle-collect=*$side::Step()" "$bench" "--benchmark_filter=EngineVersusRaw/$arg/" \
            >"$work/$side.$arg.log" 2>&1
    done
    engine=$(inclusive "$work/EngineBoard.$arg" "EngineBoard::Step()")
    raw=$(inclusive "$work/RawBoard.$arg" "RawBoard::Step()")
    bullet=$(inclusive "$work/EngineBoard.$arg" "btDiscreteDynamicsWorld::stepSimulation(")
    steps=$(grep -o 'iterations:[0-9]*' "$work/EngineBoard.$arg.log" | head -1 | cut -d: -f2)
    awk -v p="$path" -v e="$engine" -v r="$raw" -v b="$bullet" -v n="$steps" 'BEGIN {
        printf "instr_engine_per_step_%s=%.0f\n", p, e / n
        printf "instr_raw_per_step_%s=%.0f\n", p, r / n
        printf "instr_engine_bullet_per_step_%s=%.0f\n", p, b / n
        printf "instr_ratio_%s=%.4f\n", p, e / r
        printf "instr_engine_over_own_bullet_%s=%.4f\n", p, e / b
    }'
done
