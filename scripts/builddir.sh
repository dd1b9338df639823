#!/usr/bin/env bash
# Prints the build folder for this checkout: `build` inside it (ignored by git), unless
# ORVO_BUILD names another. Inside the checkout, every path a compile line names is either
# relative to the checkout or in the shared cache folder, so a fresh clone anywhere gets
# its objects from the compiler cache (see common.sh).
src="$(cd "$(dirname "$0")/.." && pwd)"
echo "${ORVO_BUILD:-$src/build}"
