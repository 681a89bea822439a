#!/usr/bin/env bash
# Builds the test programs of the database layer, the calculations and the QtWidgets services (db_tests,
# calc_tests, ui_tests) with AddressSanitizer and UndefinedBehaviorSanitizer into a build folder of their
# own (build-asan, or EQUIP_ASAN_BUILD_DIR), and runs every case of them as scripts/test.sh does: CTest, one
# case a process, under the offscreen platform. Any report of a sanitizer fails its case. None of these
# programs needs the servers or the input method's X screen that scripts/test.sh starts for the others.
#   scripts/sanitize.sh [CTEST ARGUMENTS...]     e.g. -R '^db\.' to run one program's cases
# EQUIP_ASAN_JOBS sets the build's and the run's parallel jobs (default: the number of cores).
# It needs a full build of its own, so CI's run (.ci/run) does not include it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
build="${EQUIP_ASAN_BUILD_DIR:-$here/build-asan}"
jobs="${EQUIP_ASAN_JOBS:-$(nproc)}"

# Every check of UndefinedBehaviorSanitizer ends the process at its first report, so that the case fails.
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --parallel "$jobs" --target db_tests calc_tests ui_tests

# Nothing is suppressed: a leak, a use of memory out of its bounds or lifetime, or undefined behaviour,
# in the program or in a library below it, fails the case that met it.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen

cd "$build"
ctest -R '^(db|calc|ui)\.' --output-on-failure --parallel "$jobs" --timeout 900 "$@"
