#!/usr/bin/env bash
# Checks the layering rules (with nothing installed yet: bash, coreutils, findutils, grep and sed only),
# installs what is missing, builds, and runs every test executable under the
# offscreen platform (the cases that type through a real Korean input method on a virtual X screen).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/check-layers.sh"
"$here/scripts/build.sh"
build="${EQUIP_BUILD_DIR:-$here/build}"
export QT_QPA_PLATFORM=offscreen

# The MariaDB servers of the online services' tests: one offering TLS, one whose certificate names
# another host, and one without TLS, on free ports of 127.0.0.1, in a temporary folder, ended by their
# pids when the tests end.
servers=$(mktemp -d)
stop_servers() {
  "$here/scripts/mariadb-test-server.sh" stop "$servers/tls" || true
  "$here/scripts/mariadb-test-server.sh" stop "$servers/plain" || true
  "$here/scripts/mariadb-test-server.sh" stop "$servers/otherhost" || true
  "$here/scripts/smbd-test-server.sh" stop "$servers/smb" || true
  "$here/scripts/ime-test-session.sh" stop "$servers/ime" || true
  "$here/scripts/ime-test-session.sh" stop "$servers/ime-plain" || true
  rm -rf "$servers"
}
trap stop_servers EXIT
chmod 755 "$servers"
EQUIP_TEST_MYSQL_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
export EQUIP_TEST_MYSQL_PASSWORD
read -r EQUIP_TEST_MYSQL_PORT _ < <("$here/scripts/mariadb-test-server.sh" start "$servers/tls" tls "$EQUIP_TEST_MYSQL_PASSWORD")
read -r EQUIP_TEST_MYSQL_PLAIN_PORT _ < <("$here/scripts/mariadb-test-server.sh" start "$servers/plain" plain "$EQUIP_TEST_MYSQL_PASSWORD")
read -r EQUIP_TEST_MYSQL_OTHERHOST_PORT _ < <("$here/scripts/mariadb-test-server.sh" start "$servers/otherhost" otherhost "$EQUIP_TEST_MYSQL_PASSWORD")
[ -n "$EQUIP_TEST_MYSQL_PORT" ] && [ -n "$EQUIP_TEST_MYSQL_PLAIN_PORT" ] && [ -n "$EQUIP_TEST_MYSQL_OTHERHOST_PORT" ] || { echo "test.sh: the test database servers did not start" >&2; exit 1; }
export EQUIP_TEST_MYSQL_PORT EQUIP_TEST_MYSQL_PLAIN_PORT EQUIP_TEST_MYSQL_OTHERHOST_PORT
export EQUIP_TEST_MYSQL_CA="$servers/tls/ca.pem"
export EQUIP_TEST_MYSQL_OTHERHOST_CA="$servers/otherhost/ca.pem"

# The SMB server of the network browser's tests, with its disk shares and a printer share.
read -r EQUIP_TEST_SMB_PORT _ < <("$here/scripts/smbd-test-server.sh" start "$servers/smb")
[ -n "$EQUIP_TEST_SMB_PORT" ] || { echo "test.sh: the test SMB server did not start" >&2; exit 1; }
export EQUIP_TEST_SMB_PORT
export EQUIP_TEST_SMB_SHARES="소담셈II,Data"
export EQUIP_TEST_SMB_PRINTER="Laser"

# The virtual X screens, D-Bus session buses and ibus-daemons with the Hangul engine of the cases that type
# through a real Korean input method (tests/support/RealInputMethod.h): one with a window manager, as the
# offices' desktops have, and one without; every such case runs on each.
read -r EQUIP_TEST_IME_DISPLAY EQUIP_TEST_IME_ADDRESS_FILE EQUIP_TEST_IME_BUS EQUIP_TEST_IME_WM_PID \
  < <("$here/scripts/ime-test-session.sh" start "$servers/ime" openbox)
[ -n "$EQUIP_TEST_IME_WM_PID" ] || { echo "test.sh: the input method's X screen did not start" >&2; exit 1; }
export EQUIP_TEST_IME_DISPLAY EQUIP_TEST_IME_ADDRESS_FILE EQUIP_TEST_IME_BUS EQUIP_TEST_IME_WM_PID
read -r EQUIP_TEST_IME_PLAIN_DISPLAY EQUIP_TEST_IME_PLAIN_ADDRESS_FILE EQUIP_TEST_IME_PLAIN_BUS _ \
  < <("$here/scripts/ime-test-session.sh" start "$servers/ime-plain" none)
[ -n "$EQUIP_TEST_IME_PLAIN_BUS" ] || { echo "test.sh: the input method's X screen without a window manager did not start" >&2; exit 1; }
export EQUIP_TEST_IME_PLAIN_DISPLAY EQUIP_TEST_IME_PLAIN_ADDRESS_FILE EQUIP_TEST_IME_PLAIN_BUS

cd "$build"
status=0
ctest --output-on-failure --parallel "$(nproc)" --timeout 900 || status=$?
# What each failed case said, once more at the very end, where a log cut to its tail still shows it.
if [ "$status" -ne 0 ] && [ -s Testing/Temporary/LastTestsFailed.log ]; then
  echo "== what the failed tests said =="
  while IFS=: read -r _ name; do
    echo "-- $name"
    block=$(awk -v name="$name" '$0 ~ "^[0-9]+/[0-9]+ Test: " && substr($0, index($0, ": ") + 2) == name { on = 1 }
                                 on && $0 ~ /^"/ && $0 ~ /" end time: / { on = 0 }
                                 on' Testing/Temporary/LastTest.log)
    said=$(printf '%s\n' "$block" | grep -E -A8 'Failure$|Google Test trace|Exception|Segmentation|Abort' | head -24 || true)
    # A case that crashed or ran out of time said no failure: its last lines.
    [ -n "$said" ] || said=$(printf '%s\n' "$block" | tail -n 12)
    printf '%s\n' "$said"
  done < Testing/Temporary/LastTestsFailed.log
fi
exit "$status"
