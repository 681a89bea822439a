#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (Ninja, ccache when present).
# "--target NAME" (repeatable) builds only those targets; every other argument is passed to the CMake
# configure step.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
build="${EQUIP_BUILD_DIR:-$here/build}"
configure=()
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --target) targets+=(--target "$2"); shift 2 ;;
    --target=*) targets+=(--target "${1#--target=}"); shift ;;
    *) configure+=("$1"); shift ;;
  esac
done
cmake -S "$here" -B "$build" -G Ninja "${configure[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
