#!/usr/bin/env bash
# Checks that every C and C++ source of the tree is in the house style (.clang-format; the
# kernel folder carries the kernel's own). Prints the files that are not, exits 1 if any.
# `scripts/format-check.sh --fix` formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.c' '*.h' '*.cpp')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    bad+=("$f")
  fi
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'format-check: not in the house style (scripts/format-check.sh --fix): %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "format-check: ${#files[@]} files in the house style"
