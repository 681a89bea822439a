#!/usr/bin/env bash
# Starts Samba's smbd for the tests of the network browser, on 127.0.0.1, in a temporary folder, on a
# free port, as the invoking user, never as a system service:
#   scripts/smbd-test-server.sh start FOLDER     prints "PORT PID"
#   scripts/smbd-test-server.sh stop FOLDER      ends the server by its pid
# The server offers the disk shares "소담셈II" and "Data" and the printer share "Laser" to guests.
set -euo pipefail
action=$1
dir=$2
case "$action" in
stop)
  pids=()
  if [ -f "$dir/run/smbd.pid" ]; then pids+=("$(cat "$dir/run/smbd.pid")"); fi
  # smbd starts Samba's RPC helpers (samba-dcerpcd and its rpcd_* workers) on demand, in sessions of
  # their own, and they outlive it: they are found by the configuration file they were started with.
  for proc in /proc/[0-9]*; do
    mapfile -d '' args 2>/dev/null <"$proc/cmdline" || continue
    for a in "${args[@]}"; do
      if [ "$a" = "--configfile=$dir/smb.conf" ]; then pids+=("${proc#/proc/}"); break; fi
    done
  done
  # shellcheck source=end-processes.sh
  . "$(dirname "$0")/end-processes.sh"
  end_processes "${pids[@]}"
  exit 0
  ;;
start) ;;
*) echo "usage: $0 start|stop FOLDER" >&2; exit 2 ;;
esac
command -v smbd >/dev/null 2>&1 || PATH="$PATH:/usr/sbin"
mkdir -p "$dir/run" "$dir/lock" "$dir/state" "$dir/cache" "$dir/private" "$dir/log" "$dir/spool" \
  "$dir/shares/program" "$dir/shares/data"
chmod 1777 "$dir/spool"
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
# Guests work as the invoking user; under root as nobody, who may write the shares' folders only.
guest=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  guest=nobody
  chmod 777 "$dir/shares/program" "$dir/shares/data"
fi
cat >"$dir/smb.conf" <<CONF
[global]
  netbios name = EQUIPTEST
  workgroup = WORKGROUP
  server role = standalone server
  interfaces = 127.0.0.1
  bind interfaces only = yes
  smb ports = $port
  disable netbios = yes
  pid directory = $dir/run
  lock directory = $dir/lock
  state directory = $dir/state
  cache directory = $dir/cache
  private dir = $dir/private
  ncalrpc dir = $dir/run/ncalrpc
  log file = $dir/log/log.%m
  max log size = 1000
  map to guest = Bad User
  guest account = $guest
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  server min protocol = SMB2
[소담셈II]
  path = $dir/shares/program
  guest ok = yes
  read only = no
[Data]
  path = $dir/shares/data
  guest ok = yes
  read only = yes
[Laser]
  path = $dir/spool
  printable = yes
  guest ok = yes
CONF
# smbd ends its children with a signal to its whole process group: it runs in a session of its own, so
# that signal never reaches the test command that started it.
setsid smbd --foreground --no-process-group --configfile="$dir/smb.conf" --debuglevel=1 >"$dir/log/smbd.out" 2>&1 &
for _ in $(seq 1 300); do
  if [ -f "$dir/run/smbd.pid" ] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "$port $(cat "$dir/run/smbd.pid")"
    exit 0
  fi
  sleep 0.1
done
echo "smbd-test-server: the server did not start; see $dir/log" >&2
cat "$dir/log/smbd.out" >&2 || true
exit 1
