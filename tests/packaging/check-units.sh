#!/usr/bin/env bash
# check-units.sh ROOT: the systemd units of the unpacked package pass systemd-analyze verify
# with the package's own programs, and say what an office server needs.
set -euo pipefail
root=$1
files=$root/root
units=$files/usr/lib/systemd/system
fail() { echo "FAIL: $*" >&2; exit 1; }

# verify checks that ExecStart names a program: the package's, in the unpacked folder (with
# --root it would want a whole system there).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for unit in venor-sms-cycle.service venor-sms-reminders.service venor-sms-reminders.timer; do
  sed "s#^ExecStart=/usr/bin/#ExecStart=$files/usr/bin/#" "$units/$unit" >"$work/$unit"
done
out=$(cd "$work" && systemd-analyze verify --man=no \
        "$work/venor-sms-cycle.service" "$work/venor-sms-reminders.service" "$work/venor-sms-reminders.timer" 2>&1) \
  || fail "systemd-analyze verify: $out"
# verify also reports some faults without failing: anything it says about these units is one.
! grep -i 'venor' <<<"$out" || fail "systemd-analyze verify: $out"

key() { sed -n "s/^$2=//p" "$units/$1"; }
[ "$(key venor-sms-cycle.service ExecStart)" = "/usr/bin/venor-sms-cli cycle --every 30 --config /etc/venor-sms" ] \
  || fail "cycle ExecStart: $(key venor-sms-cycle.service ExecStart)"
[ "$(key venor-sms-reminders.service ExecStart)" = "/usr/bin/venor-sms-cli reminders run --config /etc/venor-sms" ] \
  || fail "reminders ExecStart: $(key venor-sms-reminders.service ExecStart)"
for unit in venor-sms-cycle.service venor-sms-reminders.service; do
  [ "$(key $unit User)" = venor-sms ] || fail "$unit runs as $(key $unit User)"
  [ "$(key $unit StateDirectory)" = venor-sms ] && [ "$(key $unit StateDirectoryMode)" = 0700 ] \
    || fail "$unit: /var/lib/venor-sms not the user's alone"
done
[ "$(key venor-sms-cycle.service Restart)" = on-failure ] || fail "the cycle does not restart on failure"

# Every time the timer names is a quarter hour from 08:00 to 20:45: 52 a day.
calendar=$(key venor-sms-reminders.timer OnCalendar)
times=$(systemd-analyze calendar --iterations=104 "$calendar" | sed -n 's/^ *\(Next elapse\|Iter\. #[0-9]*\): [A-Za-z]* [0-9-]* \([0-9:]*\).*/\2/p')
[ "$(wc -l <<<"$times")" = 104 ] || fail "systemd-analyze calendar $calendar: $times"
! grep -Ev '^(0[89]|1[0-9]|20):(00|15|30|45):00$' <<<"$times" || fail "$calendar names times outside office hours"
[ "$(sort -u <<<"$times" | wc -l)" = 52 ] || fail "$calendar does not name every quarter hour of the office day"
echo "units checked"
