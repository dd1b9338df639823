# Sourced by the scripts that build: runs the set-up and the CMake configure (only when
# the build folder has none yet), then leaves `here` (the checkout), `build` (its build
# folder) and `cache` set, and points ccache at the shared cache with paths relative to
# the checkout. Prints nothing on success but CMake's own lines.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(bash "$here/scripts/builddir.sh")"
cache="${ORVO_CACHE:-$HOME/.cache/orvo-velunor}"
# Relative paths in ccache's hashes let a fresh clone reuse the objects of another.
export CCACHE_BASEDIR="$here" CCACHE_DIR="${CCACHE_DIR:-$cache/ccache}"
bash "$here/scripts/setup.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}" cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVO_CACHE="$cache"
fi
