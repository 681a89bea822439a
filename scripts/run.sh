#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests), prepares the program folder and starts
# the program. The program folder is $EQUIP_PROGRAM_FOLDER, or .run/ in this checkout.
# Arguments are passed to the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"

# The program is a window on a screen: without one it would run unseen and wait for ever.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MSG'
run: no display. The program is a desktop window and needs a screen to show it on.
     On a machine without one, start it on a virtual screen (installed already):

         xvfb-run -a scripts/run.sh

     Nothing was built or started.
MSG
  exit 1
fi

build="${EQUIP_BUILD_DIR:-$here/build}"
"$here/scripts/build.sh" --target equipcenter
folder="${EQUIP_PROGRAM_FOLDER:-$here/.run}"
mkdir -p "$folder/DBS" "$folder/FormIni" "$folder/ExpExcel" "$folder/Image"
export EQUIP_PROGRAM_FOLDER="$folder"
# A new installation gets its database with the first user (ID "ADMIN" unless EQUIP_ADMIN_ID is set;
# the password is EQUIP_ADMIN_PASSWORD, or generated and printed once as the last lines before the
# program starts). Making it needs no screen.
if [ ! -f "$folder/DBS/dbMain.mdb" ]; then
  create=(--create-database)
  [ -n "${EQUIP_ADMIN_ID:-}" ] && create+=(--admin-id "$EQUIP_ADMIN_ID")
  QT_QPA_PLATFORM=offscreen "$build/src/app/equipcenter" --program-folder "$folder" "${create[@]}"
fi
exec "$build/src/app/equipcenter" --program-folder "$folder" "$@"
