#!/usr/bin/env bash
# Checks the layering rules (with nothing installed yet: bash, coreutils, findutils, grep and sed only),
# installs what is missing, builds, and runs every test executable under the
# offscreen platform.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/check-layers.sh"
"$here/scripts/build.sh"
build="${EQUIP_BUILD_DIR:-$here/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
