#!/usr/bin/env bash
# Checks the layering rules, installs what is missing, builds, and runs every test executable under the
# offscreen platform.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/check-layers.sh"
"$here/scripts/build.sh"
build="${EQUIP_BUILD_DIR:-$here/build}"
export QT_QPA_PLATFORM=offscreen

# The MariaDB servers of the online services' tests: one offering TLS and one without, on free ports of
# 127.0.0.1, in a temporary folder, ended by their pids when the tests end.
servers=$(mktemp -d)
stop_servers() {
  "$here/scripts/mariadb-test-server.sh" stop "$servers/tls" || true
  "$here/scripts/mariadb-test-server.sh" stop "$servers/plain" || true
  rm -rf "$servers"
}
trap stop_servers EXIT
chmod 755 "$servers"
EQUIP_TEST_MYSQL_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
export EQUIP_TEST_MYSQL_PASSWORD
read -r EQUIP_TEST_MYSQL_PORT _ < <("$here/scripts/mariadb-test-server.sh" start "$servers/tls" tls "$EQUIP_TEST_MYSQL_PASSWORD")
read -r EQUIP_TEST_MYSQL_PLAIN_PORT _ < <("$here/scripts/mariadb-test-server.sh" start "$servers/plain" plain "$EQUIP_TEST_MYSQL_PASSWORD")
[ -n "$EQUIP_TEST_MYSQL_PORT" ] && [ -n "$EQUIP_TEST_MYSQL_PLAIN_PORT" ] || { echo "test.sh: the test database servers did not start" >&2; exit 1; }
export EQUIP_TEST_MYSQL_PORT EQUIP_TEST_MYSQL_PLAIN_PORT
export EQUIP_TEST_MYSQL_CA="$servers/tls/ca.pem"

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
