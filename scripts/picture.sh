#!/usr/bin/env bash
# Paints the editor into docs/editor.png (the README's picture) under a virtual X
# display, with an empty home folder so that no stored setting changes it.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cmake --build "$build" --target OrvoVelunorPicture -j "$jobs"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
HOME="$home" xvfb-run -a "$build/docs/OrvoVelunorPicture" "$here/docs/editor.png"
