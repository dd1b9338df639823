#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer into build-tsan/ (ignored by git) and runs the
# suites whose cases run on more than one thread (the CLAP module and its host's threads,
# the worker pools, the MAP's and the file browser's threads, timers, automation from a
# host's thread) under a virtual X display, or what the arguments select for ctest instead,
# e.g. `bash scripts/tsan.sh -R ClapModule`. Any report fails the test that made it,
# except the framework's own known ones, each listed with its reason in
# scripts/tsan.supp. The shipped build folders never have the option.
# ORVO_JOBS sets the parallel jobs (3 by default: a cold sanitizer build is long).
set -euo pipefail
export ORVO_BUILD="$(cd "$(dirname "$0")/.." && pwd)/build-tsan"
source "$(dirname "$0")/common.sh"
if ! grep -q '^ORVO_TSAN:BOOL=ON$' "$build/CMakeCache.txt"; then
  cmake -S "$here" -B "$build" -DORVO_TSAN=ON -DORVO_BUILD_BENCH=OFF
fi
jobs="${ORVO_JOBS:-3}"
cmake --build "$build" --target OrvoVelunorTests -j "$jobs"
# The first report ends the test, so that none is let go on; a lock-order report shows
# where both locks were taken.
export TSAN_OPTIONS="suppressions=$here/scripts/tsan.supp:halt_on_error=1:second_deadlock_stack=1:${TSAN_OPTIONS:-}"
threaded='^(Clap[A-Za-z]*|WorkerPool|MessageDoorbell|NoAllocation|SoundMapTest|FileBrowser|ThreadViewDrop|PadEngineTest|PadSetupTest|PadPanel|ProcessorTest|ProcessorIdle|StateTest|PresetTest|ControlLinks|TimerTest|HistoryPanelTest|NonRegularFileTest|ChildProcess|StandaloneDevices|EditorGestures)\.'
if [ "$#" -eq 0 ]; then
  set -- -R "$threaded"
fi
cd "$build"
# The VST3 module's test program is not built here; ctest lists it as not built, and the
# check of its symbols has no program to read.
xvfb-run -a ctest --output-on-failure -j "$jobs" --timeout 1800 -E '_NOT_BUILT$|^Vst3Host\.' "$@"
