#!/usr/bin/env bash
# Builds the tests and runs them (under a virtual X display, for the editor tests).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/configure.sh"
build="$(bash "$here/scripts/builddir.sh")"
cache="${ORVO_CACHE:-$HOME/.cache/orvo-velunor}"
export CCACHE_BASEDIR="$here" CCACHE_DIR="${CCACHE_DIR:-$cache/ccache}"
jobs="$(nproc)"
cmake --build "$build" --target OrvoVelunorTests -j "$jobs"
cd "$build"
xvfb-run -a ctest --output-on-failure -j "$jobs" --timeout 300 "$@"
