#!/usr/bin/env bash
# Soak run: tools/soak.sh [LEVELS] [--release] [--heaptrack] — the autoplayer plays LEVELS levels (500 by
# default) in one headless process, under the automation driver, and the resident memory is reported at
# the start, once the first level is loaded, every 10 levels and at the end.
#   default      the sanitizer build (build/dev): a leak or a fault ends it non-zero (LeakSanitizer
#                reports at exit). About a quarter of an hour for 70 levels.
#   --release    the release build (build/release, only the game): the resident figures are the game's
#                own, without the sanitizers' shadow memory and quarantine of freed blocks.
#   --heaptrack  (with --release) runs the game under heaptrack and prints its summary: peak heap, what
#                is still allocated at exit, and the allocation sites that grew the most.
set -euo pipefail
cd "$(dirname "$0")/.."
levels=500
preset=dev
heaptrack=0
for arg in "$@"; do
  case "$arg" in
    --release) preset=release ;;
    --heaptrack) heaptrack=1 ;;
    *) [[ "$arg" =~ ^[0-9]+$ ]] || { echo "usage: tools/soak.sh [LEVELS] [--release] [--heaptrack]" >&2; exit 2; }
       levels=$arg ;;
  esac
done
if [ "$heaptrack" -eq 1 ] && [ "$preset" != release ]; then
  echo "--heaptrack needs --release (heaptrack and the sanitizers both replace the allocator)" >&2
  exit 2
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "${MW_SOAK_BUILD_JOBS:-6}" --target marbleway >/dev/null

data=$(mktemp -d)
log="build/$preset/soak.log"
profile="build/$preset/soak.heaptrack"
trap 'rm -rf "$data"' EXIT
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"

rss() { awk '/^VmRSS/ {print $2 " kB"}' "/proc/$1/status" 2>/dev/null || echo "?"; }

game=(build/"$preset"/marbleway --headless --autoplay --data-dir "$data" --script -)
if [ "$heaptrack" -eq 1 ]; then
  rm -f "$profile".*
  coproc GAME { exec heaptrack -o "$profile" "${game[@]}" 2>"$log"; }
else
  coproc GAME { exec "${game[@]}" 2>"$log"; }
fi
launcher=$GAME_PID
pid=$launcher
ask() {
  echo "$1" >&"${GAME[1]}"
  # heaptrack says where it writes on the same output; the driver's answers are the JSON lines.
  while IFS= read -r answer <&"${GAME[0]}"; do [[ "$answer" == "{"* ]] && break; done
  echo "$answer"
}
level_of() { sed -n 's/.*"level":\([0-9-]*\).*/\1/p' <<<"$1"; }

started=$SECONDS
# The driver answers once the engine is up and the entry scene is in.
ask '{"cmd": "clock"}' >/dev/null
# Under heaptrack the game is a child of its launcher script.
if [ "$heaptrack" -eq 1 ]; then pid=$(pgrep -n -P "$pid" marbleway || echo "$pid"); fi
start_rss=$(rss "$pid")
# The entry scene hands over to the first level within its 5 s wait.
ask '{"cmd": "advance", "seconds": 6}' >/dev/null
first_rss=$(rss "$pid")
level=0
while [ "$level" -lt "$levels" ]; do
  answer=$(ask '{"cmd": "advance", "seconds": 30}')
  [[ "$answer" == *'"ok":true'* ]] || { echo "soak: advance failed: $answer" >&2; break; }
  previous=$level
  level=$(level_of "$(ask '{"cmd": "read_level"}')")
  level=${level:-0}
  if [ $((level / 10)) -gt $((previous / 10)) ]; then echo "soak: level $level after $((SECONDS - started)) s: $(rss "$pid")"; fi
done
end_rss=$(rss "$pid")
echo '{"cmd": "quit"}' >&"${GAME[1]}"
set +e
wait "$launcher"
code=$?
set -e
errors=$(grep -c '\[error\]' "$log" || true)
echo "soak: $level levels in $((SECONDS - started)) s; resident memory: start $start_rss, after the first load $first_rss, end $end_rss; $errors error lines (see $log); exit $code"
if [ "$heaptrack" -eq 1 ]; then
  recording=$(ls "$profile".* 2>/dev/null | head -n 1)
  if [ -n "$recording" ]; then
    heaptrack_print -f "$recording" --print-peaks 1 --print-leaks 1 --print-allocators 0 --print-temporary 0 \
      --peak-limit 15 2>/dev/null | sed -n '1,200p' >"build/$preset/soak-heaptrack.txt" || true
    echo "soak: heaptrack summary in build/$preset/soak-heaptrack.txt (recording $recording)"
    tail -n 8 "build/$preset/soak-heaptrack.txt" || true
  fi
fi
[ "$code" -eq 0 ] && [ "$level" -ge "$levels" ]
