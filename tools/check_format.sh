#!/bin/bash
# Checks that every tracked C++ file is laid out as .clang-format says:
# clang-format --dry-run --Werror over src/, tests/, bench/ and fuzz/.
# Prints each offending place and exits non-zero when any file differs.
# CLANG_FORMAT names the binary (default clang-format, version 14).
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format="${CLANG_FORMAT:-clang-format}"
if ! command -v "$clang_format" >/dev/null; then
  echo "check_format: $clang_format not found" >&2
  exit 2
fi
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
  'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
if [ "${#files[@]}" -eq 0 ]; then
  echo "check_format: no C++ files found" >&2
  exit 2
fi
if "$clang_format" --style=file --dry-run --Werror "${files[@]}"; then
  echo "check_format: ${#files[@]} files laid out as .clang-format says"
else
  echo "check_format: files above differ from .clang-format (run clang-format -i on them)" >&2
  exit 1
fi
