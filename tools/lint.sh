#!/usr/bin/env bash
# Style checks of the C++ sources: clang-format (no diff at all) and clang-tidy (no warning that is not
# already in tools/lint/tidy-baseline.txt).
#
#   tools/lint.sh                    check the changed tree: the C++ files changed since the commit in
#                                    tools/lint/base, committed or not, plus new untracked ones
#   tools/lint.sh --all              check every C++ file
#   tools/lint.sh FILE...            check these files only
#   tools/lint.sh --fix [--all]      format the files instead of checking them (tidy is not run)
#   tools/lint.sh --update-baseline [--all]
#                                    tidy the changed (or every) file and take what it finds in them
#                                    into tools/lint/tidy-baseline.txt; other files keep their entries
#
# Tidy reads the compile commands of an existing build (build/dev, as tools/test.sh leaves it; another
# with MW_LINT_BUILD=dir) and runs MW_LINT_JOBS files at once (default: one per core).
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
root=$(pwd)

mode=changed
given=()
fix=0
update=0
for arg in "$@"; do
  case $arg in
    --all) mode=all ;;
    --fix) fix=1 ;;
    --update-baseline) update=1 ;;
    -h | --help)
      awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
      exit 0
      ;;
    -*)
      echo "lint: unknown option $arg (see --help)" >&2
      exit 2
      ;;
    *) given+=("$arg") ;;
  esac
done

build=${MW_LINT_BUILD:-build/dev}
cores=$(nproc)
jobs=${MW_LINT_JOBS:-$cores}
baseline=tools/lint/tidy-baseline.txt
base=$(tr -d '[:space:]' <tools/lint/base)

cxx_only() { grep -E '^(src|tests|tools)/.*\.(cpp|h)$' || true; }

if [ ${#given[@]} -gt 0 ]; then
  mode=given
elif [ "$mode" = changed ] && ! git cat-file -e "$base^{commit}" 2>/dev/null; then
  echo "lint: the base commit $base is not in this clone (a shallow clone?); checking every file"
  mode=all
fi
if [ "$mode" = given ]; then
  mapfile -t files < <(printf '%s\n' "${given[@]}" | cxx_only | sort -u)
elif [ "$mode" = all ]; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard | cxx_only | sort -u)
else
  mapfile -t files < <({
    git diff --name-only --diff-filter=d "$base" --
    git ls-files --others --exclude-standard
  } | cxx_only | sort -u)
fi
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
files=("${existing[@]+"${existing[@]}"}")

if [ "$fix" = 1 ]; then
  [ ${#files[@]} -gt 0 ] && clang-format -i "${files[@]}"
  echo "lint: formatted ${#files[@]} file(s)"
  exit 0
fi

status=0

# Format: every checked file exactly as clang-format writes it.
if [ "$update" = 0 ] && [ ${#files[@]} -gt 0 ]; then
  if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "lint: files above are not formatted; run tools/lint.sh --fix" >&2
    status=1
  fi
fi

# Tidy: the translation units among the files, and the one next to each changed header.
db=$build/compile_commands.json
if [ ! -f "$db" ]; then
  echo "lint: $db is missing; build first (cmake --preset dev && cmake --build --preset dev)" >&2
  exit 1
fi
mapfile -t known < <(python3 -c '
import json, os, sys
root = sys.argv[2]
for e in json.load(open(sys.argv[1])):
    p = os.path.relpath(os.path.join(e["directory"], e["file"]), root)
    if not p.startswith(".."):
        print(p)' "$db" "$root" | sort -u)
declare -A in_db=()
for f in "${known[@]}"; do in_db[$f]=1; done
units=()
declare -A queued=()
for f in "${files[@]}"; do
  unit=$f
  [[ $f == *.h ]] && unit=${f%.h}.cpp
  if [ -n "${in_db[$unit]+x}" ] && [ -z "${queued[$unit]+x}" ]; then
    units+=("$unit")
    queued[$unit]=1
  fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if [ ${#units[@]} -gt 0 ]; then
  echo "lint: clang-tidy on ${#units[@]} file(s), $jobs at a time"
  printf '%s\0' "${units[@]}" |
    xargs -0 -P "$jobs" -I{} sh -c 'clang-tidy -p "$1" --quiet "$2" >"$3/$(echo "$2" | tr / _).log" 2>&1 || true' \
      _ "$build" {} "$out"
fi

# One line per finding, without its line and column so that edits elsewhere in a file do not make old
# findings look new; a header's finding seen from several units counts once.
cat "$out"/*.log 2>/dev/null |
  grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): .* \[[^]]+\]$' |
  sed "s|^$root/||" | sort -u |
  sed -E 's/^([^:]+):[0-9]+:[0-9]+: /\1: /' | sort >"$out/found.txt" || true

if [ "$update" = 1 ]; then
  # The files looked at now get exactly what was found in them; the others keep their entries.
  touch "$baseline"
  { printf '%s\n' "${units[@]+"${units[@]}"}"; sed 's/: .*//' "$out/found.txt"; } | sort -u >"$out/seen.txt"
  awk -F': ' 'NR == FNR { seen[$1] = 1; next } !($1 in seen)' "$out/seen.txt" "$baseline" >"$out/kept.txt"
  sort "$out/kept.txt" "$out/found.txt" >"$baseline"
  echo "lint: baseline written, $(wc -l <"$baseline") finding(s), $(wc -l <"$out/found.txt") from the files tidied now"
  exit 0
fi

touch "$baseline"
comm -23 "$out/found.txt" <(sort "$baseline") >"$out/new.txt"
if [ -s "$out/new.txt" ]; then
  echo "lint: clang-tidy findings not in $baseline:" >&2
  # Show them with their places.
  while IFS= read -r line; do
    file=${line%%: *}
    rest=${line#*: }
    grep -hF -- "$rest" "$out"/*.log | sed "s|^$root/||" | grep -F -- "$file:" | sort -u >&2 || echo "$line" >&2
  done <"$out/new.txt"
  status=1
fi

[ "$status" = 0 ] && echo "lint: clean (${#files[@]} file(s) formatted, ${#units[@]} tidied)"
exit $status
