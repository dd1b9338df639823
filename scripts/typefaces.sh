#!/usr/bin/env bash
# The product's two typefaces (Saira Condensed: SIL Open Font License; Syncopate: Apache
# 2.0), woff2 -> ttf, into "$ORVO_CACHE/fonts". Run by setup.sh, which installs what this
# needs (npm, woff2, python3-fonttools); runs alone too, e.g. into another cache folder:
#
#   ORVO_CACHE=/tmp/fonts-check bash scripts/typefaces.sh
#
# Each package ships its face cut into subsets by script; every subset it ships (latin,
# latin-ext, vietnamese) is merged into one face, so names in Polish, Czech or Vietnamese
# are drawn in the face itself.
#
# Every machine embeds the same bytes: the packages' versions are pinned, the merged
# faces carry the times of their latin face instead of the time of the merge, and their
# SHA-256 hashes must be the ones in typefaces.sha256 beside this script, or the set-up
# stops. The ready marker holds the version of this recipe: a folder made by an older one
# is built again, once. The new faces are built beside the folder and moved in file by
# file, so a build reading the folder meanwhile never finds it empty.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
CACHE="${ORVO_CACHE:-$HOME/.cache/orvo-velunor}"
mkdir -p "$CACHE"

# One set-up at a time: setup.sh holds the lock already when it runs this.
if [ -z "${ORVO_SETUP_LOCKED:-}" ]; then
  exec 9>"$CACHE/.setup.lock"
  flock 9
fi

FONT_DIR="$CACHE/fonts"
FONT_VERSION="subsets-merged-2"
PACKAGES=(@fontsource/saira-condensed@5.3.0 @fontsource/syncopate@5.3.0)
FACES=(SairaCondensed-SemiBold.ttf Syncopate-Bold.ttf)
HASHES="$here/typefaces.sha256"

# check_faces FOLDER: the faces in it are the recorded ones, or a clear stop.
check_faces() {
  local folder="$1" face want got bad=0
  for face in "${FACES[@]}"; do
    want="$(awk -v f="$face" '$2 == f { print $1 }' "$HASHES")"
    got="$(sha256sum "$folder/$face" 2>/dev/null | cut -d' ' -f1)"
    if [ -z "$want" ] || [ "$got" != "$want" ]; then
      echo "setup: typeface $face in $folder is not the one recorded in scripts/typefaces.sha256" >&2
      echo "setup:   recorded ${want:-nothing}, found ${got:-nothing}" >&2
      bad=1
    fi
  done
  if [ "$bad" != 0 ]; then
    echo "setup: the editor would draw with other glyphs than on every other machine. Versions here:" \
         "python3-fonttools $(/usr/bin/python3 -c 'import fontTools; print(fontTools.version)' 2>/dev/null || echo '?')," \
         "woff2 $(dpkg-query -W -f='${Version}' woff2 2>/dev/null || echo '?')." >&2
    echo "setup: if the change is meant, record the new hashes in scripts/typefaces.sha256 (and repaint docs/editor.png);" \
         "a face changed in the cache is made again once $FONT_DIR/.ready is removed." >&2
    exit 1
  fi
}

if [ "$(cat "$FONT_DIR/.ready" 2>/dev/null)" != "$FONT_VERSION" ]; then
  work="$CACHE/fonts.new"
  rm -rf "$work"; mkdir -p "$work/npm"
  (cd "$work/npm" && npm pack --silent "${PACKAGES[@]}" >/dev/null)
  for t in "$work"/npm/*.tgz; do tar -xzf "$t" -C "$work/npm" --one-top-level="$(basename "$t" .tgz)"; done

  # merge_face OUTPUT.ttf FAMILY WEIGHT: the latin subset first, so that where subsets
  # share a character (digits, punctuation) its glyph is the one kept.
  merge_face() {
    local out="$1" family="$2" weight="$3" parts="$work/parts-$2"
    mkdir -p "$parts"
    find "$work/npm" -name "$family-*-$weight-normal.woff2" -exec cp {} "$parts/" \;
    [ -f "$parts/$family-latin-$weight-normal.woff2" ] || { echo "setup: typeface $family has no latin subset" >&2; exit 1; }
    for w in "$parts"/*.woff2; do woff2_decompress "$w" >/dev/null; done
    local latin="$parts/$family-latin-$weight-normal.ttf"
    local others=()
    for f in "$parts"/*.ttf; do [ "$f" = "$latin" ] || others+=("$f"); done
    # Debian's own interpreter: a python3 earlier on the PATH may lack the library. The
    # merge stamps the face with the time it runs; the latin face's times are kept instead.
    /usr/bin/python3 - "$work/$out" "$latin" "${others[@]}" <<'PY'
import sys
from fontTools.merge import Merger
from fontTools.ttLib import TTFont
merged = Merger().merge(sys.argv[2:])
latin = TTFont(sys.argv[2])
merged["head"].created = latin["head"].created
merged["head"].modified = latin["head"].modified
merged.recalcTimestamp = False
merged.save(sys.argv[1])
PY
  }
  merge_face "${FACES[0]}" saira-condensed 600
  merge_face "${FACES[1]}" syncopate 700
  check_faces "$work"

  mkdir -p "$FONT_DIR"
  rm -rf "$FONT_DIR/npm" "$FONT_DIR"/*.woff2
  mv -f "$work/${FACES[0]}" "$work/${FACES[1]}" "$FONT_DIR/"
  echo "$FONT_VERSION" > "$work/.ready" && mv -f "$work/.ready" "$FONT_DIR/.ready"
  rm -rf "$work"
fi

# Also a folder made before: nothing but the recorded faces is ever embedded.
check_faces "$FONT_DIR"
