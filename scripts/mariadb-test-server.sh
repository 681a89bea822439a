#!/usr/bin/env bash
# Starts a MariaDB server for the tests of the online services, on 127.0.0.1, in a temporary folder, on a
# free port, as the invoking user, never as a system service:
#   scripts/mariadb-test-server.sh start FOLDER tls|otherhost|plain PASSWORD    prints "PORT PID"
#   scripts/mariadb-test-server.sh stop FOLDER               ends the server by its pid
# With "tls" the server offers TLS with a certificate for 127.0.0.1 and localhost made in FOLDER
# (FOLDER/ca.pem signs it); with "otherhost" the same, but the certificate names another host
# (other.example), as an impostor's would. The tests work as the account equip_test@127.0.0.1 with the
# given password and make their own databases.
set -euo pipefail
action=$1
dir=$2
case "$action" in
stop)
  if [ -f "$dir/mysqld.pid" ]; then
    pid=$(cat "$dir/mysqld.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  exit 0
  ;;
start) ;;
*) echo "usage: $0 start|stop FOLDER [tls|otherhost|plain]" >&2; exit 2 ;;
esac
mode=${3:-tls}
mkdir -p "$dir/data"
user_opt=()
# The server refuses to run as root: under root it runs as the database account where the machine has
# one, else as nobody, and owns its folder.
runas=""
if [ "$(id -u)" -eq 0 ]; then
  runas=nobody
  if id mysql >/dev/null 2>&1; then runas=mysql; fi
  chown -R "$runas:" "$dir"
  user_opt=(--user="$runas")
fi
# A port nothing listens on, found with bash alone.
free_port() {
  local p
  for _ in $(seq 1 200); do
    p=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return 0
    fi
  done
  return 1
}
port=$(free_port)
mariadb-install-db --no-defaults "${user_opt[@]}" --datadir="$dir/data" --auth-root-authentication-method=socket \
  --skip-test-db >"$dir/install.log" 2>&1
tls_opts=()
if [ "$mode" = tls ] || [ "$mode" = otherhost ]; then
  name=127.0.0.1
  san='subjectAltName=IP:127.0.0.1,DNS:localhost'
  if [ "$mode" = otherhost ]; then
    name=other.example
    san='subjectAltName=DNS:other.example'
  fi
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Test CA" -keyout "$dir/ca-key.pem" -out "$dir/ca.pem" >/dev/null 2>&1
  openssl req -newkey rsa:2048 -nodes -subj "/CN=$name" -keyout "$dir/server-key.pem" -out "$dir/server.csr" >/dev/null 2>&1
  printf '%s\n' "$san" >"$dir/san.ext"
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca-key.pem" -CAcreateserial -days 2 \
    -extfile "$dir/san.ext" -out "$dir/server-cert.pem" >/dev/null 2>&1
  if [ -n "$runas" ]; then chown "$runas:" "$dir"/*.pem; fi
  tls_opts=(--ssl-ca="$dir/ca.pem" --ssl-cert="$dir/server-cert.pem" --ssl-key="$dir/server-key.pem")
else
  tls_opts=(--skip-ssl)
fi
mariadbd --no-defaults "${user_opt[@]}" --datadir="$dir/data" --bind-address=127.0.0.1 --port="$port" \
  --socket="$dir/mysqld.sock" --pid-file="$dir/mysqld.pid" --skip-name-resolve --character-set-server=utf8mb4 \
  --log-error="$dir/error.log" "${tls_opts[@]}" >/dev/null 2>&1 &
for _ in $(seq 1 300); do
  if [ -S "$dir/mysqld.sock" ] && mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot -e 'SELECT 1' >/dev/null 2>&1; then
    # The account the tests work with, reachable over TCP from this machine only.
    mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot -e \
      "CREATE USER 'equip_test'@'127.0.0.1' IDENTIFIED BY '$4'; GRANT ALL ON *.* TO 'equip_test'@'127.0.0.1' WITH GRANT OPTION;"
    echo "$port $(cat "$dir/mysqld.pid")"
    exit 0
  fi
  sleep 0.1
done
echo "mariadb-test-server: the server did not start; see $dir/error.log" >&2
cat "$dir/error.log" >&2 || true
exit 1
