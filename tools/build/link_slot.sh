#!/usr/bin/env bash
# Linker launcher: runs one link while holding one of a few slots shared by every build on this
# machine. A sanitised test program takes about 2 GB to link, and several builds at once (worktrees,
# a CI clone beside a developer's tree) would otherwise link together until the kernel kills one.
# MW_LINK_SLOTS sets the number of slots; by default one per 4 GB of memory.
set -u
slots=${MW_LINK_SLOTS:-$(( $(awk '/^MemTotal:/ {print int($2 / 4194304)}' /proc/meminfo 2>/dev/null || echo 1) ))}
(( slots >= 1 )) || slots=1
dir="${TMPDIR:-/tmp}/mw-link-slots"
mkdir -p "$dir"
while :; do
  for ((i = 1; i <= slots; ++i)); do
    exec 9>>"$dir/$i"
    if flock -n 9; then
      "$@"
      exit $?
    fi
    exec 9>&-
  done
  sleep 0.2
done
