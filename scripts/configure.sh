#!/usr/bin/env bash
# Set-up plus CMake configure (only when the build folder has none yet). Prints nothing
# on success but CMake's own lines.
set -euo pipefail
source "$(dirname "$0")/common.sh"
