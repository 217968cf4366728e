#!/usr/bin/env bash
# Soak run: tools/soak.sh [LEVELS] — the autoplayer plays LEVELS levels (500 by default) in one headless
# process of the sanitizer build, under the automation driver, and the resident memory is reported at
# the start, once the first level is loaded, and at the end. A leak or a fault ends it non-zero
# (LeakSanitizer reports at exit). Takes a quarter of an hour or so for 500 levels.
set -euo pipefail
cd "$(dirname "$0")/.."
levels=${1:-500}
[[ "$levels" =~ ^[0-9]+$ ]] || { echo "LEVELS must be a whole number" >&2; exit 2; }

cmake --preset dev >/dev/null
cmake --build --preset dev -j "${MW_SOAK_BUILD_JOBS:-6}" --target marbleway >/dev/null

data=$(mktemp -d)
log="build/dev/soak.log"
trap 'rm -rf "$data"' EXIT
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"

rss() { awk '/^VmRSS/ {print $2 " kB"}' "/proc/$1/status" 2>/dev/null || echo "?"; }

coproc GAME { exec build/dev/marbleway --headless --autoplay --data-dir "$data" --script - 2>"$log"; }
pid=$GAME_PID
ask() {
  echo "$1" >&"${GAME[1]}"
  IFS= read -r answer <&"${GAME[0]}"
  echo "$answer"
}
level_of() { sed -n 's/.*"level":\([0-9-]*\).*/\1/p' <<<"$1"; }

started=$SECONDS
# The driver answers once the engine is up and the entry scene is in.
ask '{"cmd": "clock"}' >/dev/null
start_rss=$(rss "$pid")
# The entry scene hands over to the first level within its 5 s wait.
ask '{"cmd": "advance", "seconds": 6}' >/dev/null
first_rss=$(rss "$pid")
level=0
while [ "$level" -lt "$levels" ]; do
  answer=$(ask '{"cmd": "advance", "seconds": 30}')
  [[ "$answer" == *'"ok":true'* ]] || { echo "soak: advance failed: $answer" >&2; break; }
  level=$(level_of "$(ask '{"cmd": "read_level"}')")
  level=${level:-0}
done
end_rss=$(rss "$pid")
echo '{"cmd": "quit"}' >&"${GAME[1]}"
set +e
wait "$pid"
code=$?
set -e
errors=$(grep -c '\[error\]' "$log" || true)
echo "soak: $level levels in $((SECONDS - started)) s; resident memory: start $start_rss, after the first load $first_rss, end $end_rss; $errors error lines (see $log); exit $code"
[ "$code" -eq 0 ] && [ "$level" -ge "$levels" ]
