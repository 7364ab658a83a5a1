#!/usr/bin/env bash
# check-contents.sh ROOT: the package made by make-package.sh: its name and files, what it depends
# on, its desktop entry, and its programs run from the unpacked folder.
set -euo pipefail
root=$1
files=$root/root
fail() { echo "FAIL: $*" >&2; exit 1; }
deb=$(ls "$root"/out/venor-sms_*_amd64.deb)

version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "venor-sms_${version}_amd64.deb" ] || fail "file $(basename "$deb") for version $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture $(dpkg-deb -f "$deb" Architecture)"

for f in venor-sms venor-sms-cli venor-gateway-sim; do
  [ -x "$files/usr/bin/$f" ] || fail "/usr/bin/$f missing or not executable"
done
for f in usr/share/applications/venor-sms.desktop \
         usr/share/icons/hicolor/scalable/apps/venor-sms.svg usr/share/icons/hicolor/256x256/apps/venor-sms.png \
         usr/share/venor-sms/sql/venor-sqlserver.sql usr/share/venor-sms/sql/venor-sqlserver-standin.sql \
         usr/lib/systemd/system/venor-sms-cycle.service usr/lib/systemd/system/venor-sms-reminders.service \
         usr/lib/systemd/system/venor-sms-reminders.timer; do
  [ -s "$files/$f" ] || fail "/$f missing"
done
listing=$(dpkg-deb -c "$deb")
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' <<<"$listing" || fail "files not owned by root"
# Nothing of the build, the tests or a configuration: the passwords are the agency's.
! grep -E 'test_|bench_|\.a$|CMake|/etc/|Database\.ini' <<<"$listing" || fail "files that do not belong in it"
file "$files/usr/bin/venor-sms-cli" | grep -q 'not stripped' && fail "the programs are not stripped"

# The Qt libraries the programs link, and what they load at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6network6 libsqlite3-0 \
         libqt6sql6-sqlite libqt6sql6-odbc tdsodbc qt6-qpa-plugins fonts-noto-core qt6-translations-l10n adduser; do
  grep -Eq "(^|, )$p( |,|\$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
# The office's user and folders are made on installation; no unit is enabled by it.
grep -q 'adduser --system' "$root/control/postinst" || fail "postinst makes no user"
! grep -Eq 'systemctl (enable|start)|deb-systemd-helper enable' "$root/control/postinst" || fail "postinst enables a unit"

desktop=$files/usr/share/applications/venor-sms.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
grep -qxF 'Name=سیستم ارسال پیام کوتاه ونور' "$desktop" || fail "the desktop entry's name"
grep -Eqx 'Categories=(.*;)?Office;.*' "$desktop" || fail "the desktop entry's category"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$files/usr/bin/$exec_name" ] || fail "Exec=$exec_name is no program of the package"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$files/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon is no icon of the package"

# The programs run from the package and name its version (022 and 22 are the same number).
numbers() { tr '.' '\n' <<<"$1" | sed -e 's/^0*\([0-9]\)/\1/' | paste -sd.; }
for program in venor-sms-cli venor-sms; do
  line=$("$files/usr/bin/$program" --version)
  [ "${line%% *}" = "$program" ] || fail "$program --version: $line"
  [ "$(numbers "${line#* }")" = "$(numbers "$version")" ] || fail "$program --version says $line, the package $version"
done

# The cycle as the office unit runs it stops on SIGTERM with "stopped" and exit code 0.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$files/usr/bin/venor-sms-cli" db init "$work/office.sqlite" >/dev/null
# Gateways on a closed local port: the cycle's pulls fail at once, without a name lookup.
printf '[Gateways]\nServiceSoap=http://127.0.0.1:9\nSmsV1Soap=http://127.0.0.1:9\nProfileServiceSoap=http://127.0.0.1:9\nAtlasSoft=http://127.0.0.1:9\nParsGreen=http://127.0.0.1:9\n' \
  >"$work/Gateways.ini"
"$files/usr/bin/venor-sms-cli" cycle --every 30 --db "$work/office.sqlite" >"$work/cycle.out" 2>&1 &
cycle=$!
for _ in $(seq 1 50); do [ -s "$work/cycle.out" ] && break; sleep 0.1; done
kill -TERM "$cycle"
code=0
wait "$cycle" || code=$?
[ "$code" = 0 ] || fail "cycle ended with code $code on SIGTERM: $(cat "$work/cycle.out")"
[ "$(tail -n1 "$work/cycle.out")" = stopped ] || fail "cycle did not say stopped: $(cat "$work/cycle.out")"
echo "package $(basename "$deb") checked"
