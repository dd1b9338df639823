#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
# (ignored by git) and runs them under a virtual X display: all of them, or what the
# arguments select for ctest, e.g. `bash scripts/asan.sh -R SafeInput`. The shipped
# build folders never have the option.
# ORVO_JOBS sets the parallel jobs (3 by default: a cold sanitizer build is long).
set -euo pipefail
export ORVO_BUILD="$(cd "$(dirname "$0")/.." && pwd)/build-asan"
source "$(dirname "$0")/common.sh"
if ! grep -q '^ORVO_ASAN:BOOL=ON$' "$build/CMakeCache.txt"; then
  cmake -S "$here" -B "$build" -DORVO_ASAN=ON -DORVO_BUILD_BENCH=OFF
fi
# Leaks are not what this build looks for: the framework's singletons and the X11
# libraries keep blocks until exit by design. Test discovery runs the program too.
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
# An undefined-behaviour report ends the test; the stack says where it came from.
export UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}"
jobs="${ORVO_JOBS:-3}"
cmake --build "$build" --target OrvoVelunorTests -j "$jobs"
cd "$build"
# The VST3 module's test program is not built here; ctest lists it as not built, and the
# check of its symbols has no program to read.
xvfb-run -a ctest --output-on-failure -j "$jobs" --timeout 1800 -E '_NOT_BUILT$|^Vst3Host\.' "$@"
