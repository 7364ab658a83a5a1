#!/usr/bin/env bash
# no-passwords.sh BUILD_DIR: neither database password that the program once carried appears in
# any executable or library built, as UTF-8 or as UTF-16 (QStringLiteral). The search strings are
# made here from reversed pieces, so that no file of the build holds them as they are.
set -euo pipefail
build=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

# A PCRE alternative matching a text in UTF-8 and in UTF-16LE, every byte escaped.
bytes() { od -An -tx1 -v | tr -s ' \n' '  ' | sed -e 's/^ //' -e 's/ $//' -e 's/\([0-9a-f][0-9a-f]\)/\\x\1/g' -e 's/ //g'; }
pattern() {
  printf '%s|%s' "$(printf %s "$1" | bytes)" "$(printf %s "$1" | iconv -f UTF-8 -t UTF-16LE | bytes)"
}

secrets=("$(rev <<<'85p''olut')" "$(rev <<<'zq5#avr''im!otlewk')")
search=$(pattern "${secrets[0]}")"|"$(pattern "${secrets[1]}")

# The search finds a password in either encoding (a sentinel stands for it).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sentinel="$(rev <<<'lenit''nes')#1"
{ head -c 100 /dev/urandom; printf %s "$sentinel" | iconv -f UTF-8 -t UTF-16LE; } >"$work/utf16"
{ head -c 100 /dev/urandom; printf %s "$sentinel"; } >"$work/utf8"
for f in utf16 utf8; do
  LC_ALL=C grep -qaP "$(pattern "$sentinel")" "$work/$f" || fail "the search misses the $f form"
done

mapfile -t files < <(find "$build" -type f \( -name '*.a' -o -name '*.so' -o -name '*.so.*' -o -perm -u+x \) \
                       ! -path '*/CMakeFiles/*' ! -name '*.sh')
[ ${#files[@]} -gt 10 ] || fail "only ${#files[@]} programs and libraries in $build: is it built?"
found=$(printf '%s\0' "${files[@]}" | LC_ALL=C xargs -0 -n 40 -P 2 grep -laP "$search" || true)
[ -z "$found" ] || fail "a database password is inside: $found"
echo "no database password in ${#files[@]} programs and libraries"
