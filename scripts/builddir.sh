#!/usr/bin/env bash
# Prints the build folder for this checkout: outside git, one per checkout path so that
# two clones never share a CMake cache (ccache still shares the compiled objects).
src="$(cd "$(dirname "$0")/.." && pwd)"
cache="${ORVO_CACHE:-$HOME/.cache/orvo-velunor}"
echo "${ORVO_BUILD:-$cache/build/$(printf '%s' "$src" | md5sum | cut -c1-12)}"
