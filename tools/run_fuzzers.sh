#!/bin/bash
# Runs every libFuzzer target over a copy of its seed corpus with a fixed seed
# and run count, so a run is repeatable; fails on any crash, sanitizer report
# or time-out. usage: tools/run_fuzzers.sh BUILD_DIR/fuzz [SCALE]
# (The command-line target changes into a directory of its own, so every
# path handed to it is absolute.)
set -euo pipefail
dir="$1"
scale="${2:-1}"
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run() {
  local target="$1" corpus="$2" runs="$3" options=()
  [ ! -f "$root/fuzz/$corpus.dict" ] || options=(-dict="$root/fuzz/$corpus.dict")
  mkdir -p "$work/$corpus"
  cp "$root/fuzz/corpus/$corpus"/* "$work/$corpus/"
  echo "-- fuzz_$target: $((runs * scale)) runs"
  if ! "$dir/fuzz_$target" -seed=1 -runs=$((runs * scale)) -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/" "${options[@]}" "$work/$corpus" > "$work/$target.log" 2>&1; then
    tail -60 "$work/$target.log"
    for crash in "$work"/crash-* "$work"/timeout-* "$work"/oom-*; do
      [ -e "$crash" ] && { echo "input:"; od -c "$crash" | head -20; }
    done
    exit 1
  fi
  grep -E '^Done' "$work/$target.log"
  echo "corpus: $(ls "$work/$corpus" | wc -l) inputs"
}
# About a minute each on the development machine (15 cores, one used).
run next_word next_word 3000000
run parse_number parse_number 4000000
run command_line lines 60000
run arith arith 80000
run line_editor line_editor 15000
