# Sourced by the scripts that build: runs the set-up and CMake configure, then leaves
# `here` (the checkout), `build` (its build folder) and `cache` set, and points ccache
# at the shared cache with paths relative to the checkout.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/configure.sh"
build="$(bash "$here/scripts/builddir.sh")"
cache="${ORVO_CACHE:-$HOME/.cache/orvo-velunor}"
export CCACHE_BASEDIR="$here" CCACHE_DIR="${CCACHE_DIR:-$cache/ccache}"
