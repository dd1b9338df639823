#!/usr/bin/env bash
# Builds the tests and runs them (under a virtual X display, for the editor tests).
set -euo pipefail
source "$(dirname "$0")/common.sh"
cmake --build "$build" --target OrvoVelunorTests OrvoVelunorVst3Tests -j "$jobs"
cd "$build"
# A case still running after half an hour is hung: the slowest take seconds on a free
# machine and a few minutes on one loaded many times over.
xvfb-run -a ctest --output-on-failure -j "$jobs" --timeout 1800 "$@"
