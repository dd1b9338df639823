#!/usr/bin/env bash
# Set-up plus CMake configure (only when the build folder has none yet). Prints nothing
# on success but CMake's own lines.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
build="$(bash "$here/scripts/builddir.sh")"
cache="${ORVO_CACHE:-$HOME/.cache/orvo-velunor}"
# Relative paths in ccache's hashes let a fresh clone reuse the objects of another.
export CCACHE_BASEDIR="$here"
export CCACHE_DIR="${CCACHE_DIR:-$cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVO_CACHE="$cache"
fi
