#!/usr/bin/env bash
# Installs what is missing, builds, prepares the program folder and starts the program.
# The program folder is $EQUIP_PROGRAM_FOLDER, or .run/ in this checkout.
# Arguments are passed to the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/build.sh"
build="${EQUIP_BUILD_DIR:-$here/build}"
folder="${EQUIP_PROGRAM_FOLDER:-$here/.run}"
mkdir -p "$folder/DBS" "$folder/FormIni" "$folder/ExpExcel" "$folder/Image"
export EQUIP_PROGRAM_FOLDER="$folder"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display found; starting under the offscreen platform (set DISPLAY or use xvfb-run to see it)" >&2
  export QT_QPA_PLATFORM=offscreen
fi
# A new installation gets its database with the first user (ID "admin" unless EQUIP_ADMIN_ID is set;
# the password is EQUIP_ADMIN_PASSWORD, or generated and printed once).
if [ ! -f "$folder/DBS/dbMain.mdb" ]; then
  create=(--create-database)
  [ -n "${EQUIP_ADMIN_ID:-}" ] && create+=(--admin-id "$EQUIP_ADMIN_ID")
  "$build/src/app/equipcenter" --program-folder "$folder" "${create[@]}"
fi
exec "$build/src/app/equipcenter" --program-folder "$folder" "$@"
