# Sourced by the scripts that build: runs the set-up and the CMake configure (only when
# the build folder has none yet), then leaves `here` (the checkout), `build` (its build
# folder), `cache` and `jobs` (the parallel jobs: ORVO_JOBS, or every processor) set, and
# points ccache at the shared cache with paths relative to the checkout. Prints nothing
# on success but CMake's own lines.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(bash "$here/scripts/builddir.sh")"
cache="${ORVO_CACHE:-$HOME/.cache/orvo-velunor}"
jobs="${ORVO_JOBS:-$(nproc)}"
# ccache rewrites paths inside the checkout (its sources and build folder) as relative
# ones, and the framework lives at the same place in the cache for every clone: a fresh
# clone's compile lines equal another's, so it reuses that one's objects.
export CCACHE_BASEDIR="$here" CCACHE_DIR="${CCACHE_DIR:-$cache/ccache}"
bash "$here/scripts/setup.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}" cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVO_CACHE="$cache"
fi
