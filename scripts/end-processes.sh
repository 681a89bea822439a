# Sourced by the test servers' scripts: end_processes PID... ends the processes by their pids, each asked
# to end first and, when it has not within ten seconds, killed.
end_processes() {
  [ $# -gt 0 ] || return 0
  kill "$@" 2>/dev/null || true
  local alive pid
  for _ in $(seq 1 100); do
    alive=""
    for pid in "$@"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ -n "$alive" ] || break
    sleep 0.1
  done
  kill -9 "$@" 2>/dev/null || true
}
