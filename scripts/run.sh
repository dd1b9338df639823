#!/usr/bin/env bash
# Builds the standalone application and the VST3 and CLAP plug-ins, installs the VST3
# into ~/.vst3 and the CLAP into ~/.clap, and starts the standalone application.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cmake --build "$build" --target OrvoVelunor_Standalone OrvoVelunor_VST3 OrvoVelunor_CLAP -j "$jobs"
artefacts="$build/OrvoVelunor_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/ORVO VELUNOR.vst3"
cp -r "$artefacts/VST3/ORVO VELUNOR.vst3" "$HOME/.vst3/"
echo "run: VST3 installed in $HOME/.vst3"
mkdir -p "$HOME/.clap"
# Replaced whole, never overwritten in place: a running host may have the old one mapped.
cp "$artefacts/CLAP/ORVO VELUNOR.clap" "$HOME/.clap/ORVO VELUNOR.clap.new"
mv -f "$HOME/.clap/ORVO VELUNOR.clap.new" "$HOME/.clap/ORVO VELUNOR.clap"
echo "run: CLAP installed in $HOME/.clap"
[ "${ORVO_NO_LAUNCH:-0}" = 1 ] && exit 0
exec "$artefacts/Standalone/ORVO VELUNOR" "$@"
