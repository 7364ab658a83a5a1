#!/usr/bin/env bash
# check-tsql.sh SOURCE_DIR [STATEMENTS_PROGRAM]: every batch of the two T-SQL scripts in data/sql/,
# and every statement the program (tsql_statements) writes, parses with sqlfluff's T-SQL dialect
# (no unparsable section).
# A few processes at a time, many small files each: one large file is far slower.
set -euo pipefail
source_dir=$1
statements_program=${2:-}
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v sqlfluff >/dev/null || fail "sqlfluff is not installed (scripts/setup.sh installs it)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sql"
# The program's statements first: the known gaps' rewrites apply to them as well.
if [ -n "$statements_program" ]; then
  "$statements_program" "$work/sql"
fi
python3 "$(dirname "$0")/tsql-batches.py" "$(dirname "$0")/known-gaps.txt" "$work/sql" \
  "$source_dir/data/sql/venor-sqlserver.sql" "$source_dir/data/sql/venor-sqlserver-standin.sql"
count=$(ls "$work/sql" | wc -l)
# Only the parse counts: the one cheap rule keeps lint from checking the style.
code=0
(cd "$work" && sqlfluff lint --dialect tsql --templater raw --rules L001 --processes 2 --nocolor \
   --disable-progress-bar sql >"$work/report" 2>&1) || code=$?
[ "$code" -le 1 ] || fail "sqlfluff ended with code $code: $(tail -n 20 "$work/report")"
if grep -q 'PRS' "$work/report"; then
  grep -E '^== |PRS' "$work/report" | grep -B1 'PRS' >&2
  for f in $(grep -B1 'PRS' "$work/report" | sed -n 's/^== \[\(.*\)\].*/\1/p'); do
    echo "--- $f" >&2
    cat "$work/$f" >&2
  done
  fail "unparsable T-SQL above"
fi
echo "$count T-SQL files parse"
