#!/usr/bin/env bash
# Formats every C++ source and header of the program, its tools, tests and benchmarks with the
# repository's .clang-format. With --check it rewrites nothing: it lists the files whose layout
# differs and fails when there are any. $CLANG_FORMAT names another binary (default clang-format);
# the layout is that of Debian 12's clang-format 14, other versions may differ in details.
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "format: $CLANG_FORMAT not found (bash scripts/setup.sh installs it)" >&2
  exit 2
fi
version=$("$CLANG_FORMAT" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [ "$version" != "14" ]; then
  echo "format: note: $CLANG_FORMAT is version ${version:-unknown}, the layout is kept with version 14" >&2
fi

# Tracked files and new ones not yet added; the build folders and anything else .gitignore names
# stay out. Without git (an unpacked source tree) every folder but the build folders is read.
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' f; do
    [ -f "$f" ] && files+=("$f")
  done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  while IFS= read -r -d '' f; do
    files+=("${f#./}")
  done < <(find . \( -path './build*' -o -path './.*' \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -type f -print0)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "format: no sources found" >&2
  exit 2
fi

if [ $check -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 "$CLANG_FORMAT" -i --style=file
  echo "format: ${#files[@]} files formatted"
  exit 0
fi

set +e
out=$(printf '%s\0' "${files[@]}" | xargs -0 "$CLANG_FORMAT" --dry-run --Werror --style=file 2>&1)
rc=$?
set -e
differing=$(printf '%s\n' "$out" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$differing" ]; then
  count=$(printf '%s\n' "$differing" | wc -l)
  echo "format: $count of ${#files[@]} files differ from .clang-format (bash scripts/format.sh, or the format target, rewrites them):" >&2
  printf '%s\n' "$differing" | sed 's/^/  /' >&2
  exit 1
fi
if [ $rc -ne 0 ]; then
  printf '%s\n' "$out" >&2
  echo "format: $CLANG_FORMAT failed" >&2
  exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
