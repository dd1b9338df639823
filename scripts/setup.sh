#!/usr/bin/env bash
# One-time (idempotent) set-up of a fresh Debian machine for building ORVO VELUNOR:
# Debian packages, the JUCE 8.0.6 sources, the CLAP ABI headers and the two typefaces.
# Everything fetched or built here lands in the cache folder outside the repository;
# nothing here is committed.
#
#   ORVO_CACHE   cache folder (default ~/.cache/orvo-velunor)
set -euo pipefail

CACHE="${ORVO_CACHE:-$HOME/.cache/orvo-velunor}"
mkdir -p "$CACHE"

# One set-up at a time: two checkouts building side by side share the cache.
exec 9>"$CACHE/.setup.lock"
flock 9

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

# The base URL of the first Debian archive in the machine's own apt sources (one-line
# *.list files and deb822 *.sources files), so that the JUCE sources come from the one
# mirror this machine is known to reach. An entry counts when one of its suites is a
# Debian release (security archives and other vendors' repositories carry no JUCE).
debian_mirror() {
  local release='^(oldoldstable|oldstable|stable|testing|unstable|sid|experimental|buster|bullseye|bookworm|trixie|forky|duke)(-updates|-backports|-backports-sloppy|-proposed-updates)?$'
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case "$f" in
      *.sources)
        awk -v release="$release" '
          function flush(    i, n, s, u, ok) {
            if (enabled && types ~ /(^|[[:space:]])deb(-src)?([[:space:]]|$)/) {
              n = split(suites, s, /[[:space:]]+/)
              for (i = 1; i <= n; i++) if (s[i] ~ release) ok = 1
              n = split(uris, u, /[[:space:]]+/)
              for (i = 1; ok && i <= n; i++) if (u[i] != "" && u[i] !~ /^cdrom:/) print u[i]
            }
            types = uris = suites = field = ""; enabled = 1
          }
          BEGIN { enabled = 1 }
          /^#/ { next }
          /^[[:space:]]*$/ { flush(); next }
          /^[[:space:]]/ { if (field == "uris") uris = uris " " $0; else if (field == "suites") suites = suites " " $0; next }
          {
            field = tolower(substr($0, 1, index($0, ":") - 1)); value = substr($0, index($0, ":") + 1)
            if (field == "types") types = value
            else if (field == "uris") uris = value
            else if (field == "suites") suites = value
            else if (field == "enabled") enabled = tolower(value) !~ /no/
          }
          END { flush() }' "$f" ;;
      *)
        awk -v release="$release" '
          { sub(/#.*/, ""); gsub(/\[[^]]*\]/, " ") }
          ($1 == "deb" || $1 == "deb-src") && $3 ~ release && $2 !~ /^cdrom:/ { print $2 }' "$f" ;;
    esac
  done
}

# ---- Debian packages ------------------------------------------------------
PACKAGES=(
  g++ cmake make pkg-config ccache dpkg-dev ca-certificates
  libasound2-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
  libxcomposite-dev libfreetype-dev libfontconfig1-dev libgl-dev mesa-common-dev
  libflac-dev libvorbis-dev libogg-dev libjpeg-dev libpng-dev zlib1g-dev libmpg123-dev
  libmp3lame-dev   # the tests encode the MP3 files that they read back
  googletest libgtest-dev xvfb xauth fonts-dejavu-core
  woff2 nodejs npm
  python3-fonttools   # merges each typeface's subsets into one face
  libjack-jackd2-dev   # the JACK headers the standalone's JACK devices are built with (the library is loaded at run time)
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  # Node and npm may come from elsewhere on the machine; only ask apt for them when absent.
  filtered=()
  for p in "${missing[@]}"; do
    case "$p" in
      nodejs) command -v node >/dev/null || filtered+=("$p") ;;
      npm) command -v npm >/dev/null || filtered+=("$p") ;;
      *) filtered+=("$p") ;;
    esac
  done
  if [ "${#filtered[@]}" -gt 0 ]; then
    echo "setup: installing ${filtered[*]}"
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${filtered[@]}"
  fi
fi

# ---- JUCE 8.0.6 from Debian 13's source package ---------------------------
# A private apt configuration that knows only trixie's deb-src line on the machine's
# own mirror, so the system's own sources are never touched.
JUCE_VERSION="8.0.6+ds"
JUCE_DIR="$CACHE/juce"
if [ ! -f "$JUCE_DIR/.ready" ]; then
  MIRROR="$(debian_mirror | head -n1)"
  if [ -z "$MIRROR" ]; then
    echo "setup: no Debian mirror in the apt sources (/etc/apt/sources.list, /etc/apt/sources.list.d/*.list" \
         "or *.sources): add a deb line for a Debian release and run again" >&2
    exit 1
  fi
  APT_DIR="$CACHE/apt"
  rm -rf "$APT_DIR" "$JUCE_DIR"
  mkdir -p "$APT_DIR/lists/partial" "$JUCE_DIR"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] ${MIRROR%/} trixie main" > "$APT_DIR/sources.list"
  APT_OPTS=(-o "Dir::Etc::sourcelist=$APT_DIR/sources.list" -o "Dir::Etc::sourceparts=/dev/null"
            -o "Dir::State::Lists=$APT_DIR/lists" -o "APT::Sandbox::User=root")
  apt-get "${APT_OPTS[@]}" update -qq
  (cd "$JUCE_DIR" && apt-get "${APT_OPTS[@]}" source -qq "juce=8.0.6+ds-2")
  src=$(find "$JUCE_DIR" -maxdepth 1 -mindepth 1 -type d -name 'juce-*' | head -n1)
  [ -n "$src" ] && [ -f "$src/CMakeLists.txt" ] || { echo "setup: JUCE source not found" >&2; exit 1; }
  ln -sfn "$src" "$JUCE_DIR/src"
  touch "$JUCE_DIR/.ready"
fi

# ---- Patches to the framework's sources ------------------------------------
# Small changes of ours to the cached framework, one file each in scripts/patches (see
# the comment at the top of each). Each applies once: a source that already carries it
# is left alone, a cache made before it existed gets it, and one that takes it neither
# way stops the set-up. `patch` comes with dpkg-dev.
PATCH_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/patches"
for p in "$PATCH_DIR"/*.patch; do
  [ -f "$p" ] || continue
  if patch -d "$JUCE_DIR/src" -p1 -F0 -R -s -f --dry-run < "$p" >/dev/null 2>&1; then
    continue
  fi
  if ! patch -d "$JUCE_DIR/src" -p1 -F0 -s -f --dry-run < "$p" >/dev/null 2>&1; then
    echo "setup: $(basename "$p") does not apply to the framework in $JUCE_DIR/src: it holds other changes," \
         "or another version (remove $JUCE_DIR to fetch it again)" >&2
    exit 1
  fi
  patch -d "$JUCE_DIR/src" -p1 -F0 -s -f --no-backup-if-mismatch < "$p"
  echo "setup: applied $(basename "$p")"
done

# ---- CLAP ABI headers from Debian 13's dpf-source package -----------------
# Only the package's copy of the public CLAP headers is kept (in clap/include/clap);
# nothing else of it is unpacked into the cache. The binary twin of the source line
# above names the same mirror; apt's package cache stays private like its lists.
CLAP_DIR="$CACHE/clap"
if [ ! -f "$CLAP_DIR/.ready" ]; then
  CLAP_APT="$CACHE/apt-clap"
  rm -rf "$CLAP_APT" "$CLAP_DIR"
  mkdir -p "$CLAP_APT/lists/partial" "$CLAP_APT/cache/archives/partial" "$CLAP_DIR/include"
  sed -n 's/^deb-src /deb /p' "$CACHE/apt/sources.list" > "$CLAP_APT/sources.list"
  CLAP_APT_OPTS=(-o "Dir::Etc::sourcelist=$CLAP_APT/sources.list" -o "Dir::Etc::sourceparts=/dev/null"
                 -o "Dir::State::Lists=$CLAP_APT/lists" -o "Dir::Cache=$CLAP_APT/cache"
                 -o "APT::Sandbox::User=root")
  apt-get "${CLAP_APT_OPTS[@]}" update -qq
  (cd "$CLAP_APT" && apt-get "${CLAP_APT_OPTS[@]}" download -qq dpf-source)
  deb=$(find "$CLAP_APT" -maxdepth 1 -name 'dpf-source_*.deb' | head -n1)
  [ -n "$deb" ] || { echo "setup: dpf-source not downloaded" >&2; exit 1; }
  dpkg-deb -x "$deb" "$CLAP_APT/unpacked"
  headers="$CLAP_APT/unpacked/usr/share/dpf/distrho/src/clap"
  [ -f "$headers/entry.h" ] || { echo "setup: CLAP headers not found in $deb" >&2; exit 1; }
  cp -r "$headers" "$CLAP_DIR/include/clap"
  rm -rf "$CLAP_APT"
  touch "$CLAP_DIR/.ready"
fi

# ---- Typefaces (Saira Condensed: SIL Open Font License; Syncopate: Apache 2.0), woff2 -> ttf -----------------------
# Pinned packages, merged subsets, fixed timestamps and recorded hashes: see typefaces.sh.
ORVO_CACHE="$CACHE" ORVO_SETUP_LOCKED=1 bash "$(dirname "$0")/typefaces.sh"
echo "setup: ready in $CACHE"
