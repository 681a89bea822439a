#!/usr/bin/env bash
# Starts the desktop of the tests that type through a real Korean input method: a virtual X screen on a
# free display with a window manager (openbox, as the offices' desktops have one; "none" leaves the screen
# without), a D-Bus session bus and ibus-daemon with the Hangul engine (2-set layout, Hangul mode from the
# start), all in a temporary folder and as the invoking user, never as a system service:
#   scripts/ime-test-session.sh start FOLDER [openbox|none]
#       prints "DISPLAY IBUS_ADDRESS_FILE DBUS_SESSION_BUS_ADDRESS WINDOW_MANAGER_PID" (the pid "-" for none)
#   scripts/ime-test-session.sh stop FOLDER     ends what it started, by pid
# Every process the session starts (the daemons and the helpers they start, some of which leave their
# parent) carries FOLDER in its environment; stop ends exactly those.
set -euo pipefail
action=$1
dir=$2
wm=${3:-openbox}

session_pids() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "${proc#/proc/}" != "$$" ] || continue
    tr '\0' '\n' 2>/dev/null <"$proc/environ" | grep -qx "EQUIP_IME_SESSION=$dir" && echo "${proc#/proc/}"
  done
  return 0
}

case "$action" in
stop)
  mapfile -t pids < <(session_pids)
  # shellcheck source=end-processes.sh
  . "$(dirname "$0")/end-processes.sh"
  end_processes "${pids[@]}"
  exit 0
  ;;
start) ;;
*) echo "usage: $0 start FOLDER [openbox|none] | stop FOLDER" >&2; exit 2 ;;
esac
case "$wm" in
openbox | none) ;;
*) echo "ime-test-session: no window manager named $wm (openbox or none)" >&2; exit 2 ;;
esac

programs=(Xvfb dbus-daemon ibus-daemon xdotool gsettings)
[ "$wm" = none ] || programs+=("$wm" xprop)
for program in "${programs[@]}"; do
  command -v "$program" >/dev/null 2>&1 || { echo "ime-test-session: $program is not installed (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -x /usr/libexec/ibus-engine-hangul ] || { echo "ime-test-session: ibus-hangul is not installed" >&2; exit 1; }

mkdir -p "$dir/home" "$dir/config" "$dir/cache" "$dir/runtime"
chmod 700 "$dir/runtime"
export EQUIP_IME_SESSION=$dir
export HOME=$dir/home XDG_CONFIG_HOME=$dir/config XDG_CACHE_HOME=$dir/cache XDG_RUNTIME_DIR=$dir/runtime
# The settings of the engine and the daemon live in a key file of the folder, not in the user's dconf.
export GSETTINGS_BACKEND=keyfile
unset DBUS_SESSION_BUS_ADDRESS IBUS_ADDRESS IBUS_ADDRESS_FILE

# The X server picks a free display itself and writes its number when it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
for _ in $(seq 1 100); do
  [ -s "$dir/display" ] && break
  sleep 0.1
done
[ -s "$dir/display" ] || { echo "ime-test-session: the X server did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$dir/display")"

# The window manager is ready once it names itself on the root window.
wm_pid=-
if [ "$wm" = openbox ]; then
  openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
    || { echo "ime-test-session: openbox did not start" >&2; cat "$dir/openbox.log" >&2; exit 1; }
fi

bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --address="unix:path=$dir/runtime/bus")
[ -n "$bus" ] || { echo "ime-test-session: the D-Bus session bus did not start" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}

# Hangul mode from the start, the 2-set layout, the Hangul engine as the one engine.
gsettings set org.freedesktop.ibus.engine.hangul initial-input-mode hangul
gsettings set org.freedesktop.ibus.engine.hangul hangul-keyboard 2
# Escape closes the program's windows; it must not switch the engine to Latin letters as well.
gsettings set org.freedesktop.ibus.engine.hangul off-keys ''
gsettings set org.freedesktop.ibus.general preload-engines "['hangul']"
# The engine asks the daemon's configuration component; the on-memory one needs no desktop.
ibus-daemon --daemonize --panel=disable --emoji-extension=disable --config=/usr/libexec/ibus-memconf \
  >"$dir/ibus.log" 2>&1
address_file=""
for _ in $(seq 1 100); do
  address_file=$(find "$dir/config/ibus/bus" -type f 2>/dev/null | head -n 1 || true)
  [ -n "$address_file" ] && break
  sleep 0.1
done
[ -n "$address_file" ] || { echo "ime-test-session: ibus-daemon did not start" >&2; cat "$dir/ibus.log" >&2; exit 1; }
export IBUS_ADDRESS_FILE=$address_file
ibus engine hangul >/dev/null 2>&1 || true
[ "$(ibus engine 2>/dev/null)" = hangul ] || { echo "ime-test-session: the Hangul engine did not start" >&2; cat "$dir/ibus.log" >&2; exit 1; }
echo "$DISPLAY $IBUS_ADDRESS_FILE $DBUS_SESSION_BUS_ADDRESS $wm_pid"
