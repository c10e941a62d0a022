#!/bin/bash
# Runs the input of every end-to-end transcript case, and the random soak
# session of the end-to-end suite, through the program under valgrind
# (memcheck, full leak check), several cases at once; fails
# when any run reports an invalid access, a use of an uninitialised value
# or a leak, or does not finish in time.
# usage: tools/valgrind_e2e.sh [BUILD_DIR]   (default: build)
# NUMBRA_BINARY names the program to run when it is not BUILD_DIR's: CI runs
# one built with -DNUMBRA_STATIC=OFF, since the C++ runtime linked in keeps
# its exception-handling pool allocated at exit (the shared library frees it
# for valgrind), which a full leak check reports.
# KEEP=1 keeps the inputs and the valgrind logs in the temporary folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
binary="${NUMBRA_BINARY:-$build/numbra}"
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"
[ -x "$binary" ] || { echo "no program at $binary"; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is not installed"; exit 2; }
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

# One input file per case: the text of its prompt lines, except the last
# prompt where the input ended.
for file in "$root"/tests/data/transcripts/*.txt; do
  awk -v out="$work/$(basename "$file" .txt)" '
    function flush(   i, last, text) {
      if (name == "") return
      last = n
      while (last > 0 && body[last] == "") last--
      file = sprintf("%s-%03d.in", out, ++cases)
      printf "" > file
      for (i = 1; i <= last; i++) {
        if (match(body[i], /^[0-9]+>( |$)/)) {
          text = substr(body[i], RLENGTH + 1)
          if (i == last && text == "") continue
          print text >> file
        }
      }
      close(file)
    }
    /^=== / { flush(); name = substr($0, 5); n = 0; next }
    name != "" { body[++n] = $0 }
    END { flush() }
  ' "$file"
done

# The random soak session of the end-to-end suite as one more case, with
# the file size limit it runs under there (4 MB).
if [ -x "$build/tests/numbra_e2e" ]; then
  NUMBRA_SOAK_DUMP="$work/soak.in" "$build/tests/numbra_e2e" --gtest_filter='Soak.*' > /dev/null 2>&1 || true
fi

run_case() {
  local input="$1" dir
  dir="$(mktemp -d "$input.dir.XXXXXX")"
  [ "$(basename "$input")" != soak.in ] || ulimit -f 4096
  if ! (cd "$dir" && timeout 300 valgrind -q --leak-check=full --errors-for-leak-kinds=all \
        --error-exitcode=99 --log-file="$input.log" "$binary" < "$input" > /dev/null 2>&1); then
    echo "FAILED: $(basename "$input")"
    cat "$input.log"
    return 1
  fi
  [ ! -s "$input.log" ] || { echo "REPORT: $(basename "$input")"; cat "$input.log"; return 1; }
  rm -rf "$dir"
}
export -f run_case
export binary

count=$(ls "$work"/*.in | wc -l)
echo "valgrind over $count cases: the transcripts and the soak session ($(nproc) at a time)"
if ls "$work"/*.in | xargs -P "$(nproc)" -I{} bash -c 'run_case "$@"' _ {}; then
  echo "valgrind: $count passed, 0 failed"
else
  echo "valgrind: some cases failed"
  exit 1
fi
