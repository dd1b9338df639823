#!/usr/bin/env bash
# Builds the standalone application and the VST3 plug-in, installs the VST3 into
# ~/.vst3 and starts the standalone application.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cmake --build "$build" --target OrvoVelunor_Standalone OrvoVelunor_VST3 -j "$(nproc)"
artefacts="$build/OrvoVelunor_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/ORVO VELUNOR.vst3"
cp -r "$artefacts/VST3/ORVO VELUNOR.vst3" "$HOME/.vst3/"
echo "run: VST3 installed in $HOME/.vst3"
[ "${ORVO_NO_LAUNCH:-0}" = 1 ] && exit 0
exec "$artefacts/Standalone/ORVO VELUNOR" "$@"
