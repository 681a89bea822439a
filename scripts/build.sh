#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (Ninja, ccache when present).
# Extra arguments are passed to the CMake configure step.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
build="${EQUIP_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
