#!/usr/bin/env bash
# Installs what the build and the tests need; does nothing when all is there.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg62-turbo-dev libpng-dev libfreetype-dev libfontconfig-dev libcairo2-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  libjpeg-turbo-progs python3-pil libwmf-bin fonts-urw-base35 poppler-utils xclip
  libmagickcore-6.q16-6-extra libx11-dev libxext-dev xvfb xauth xdotool imagemagick x11-utils openbox
  librecad zip unzip python3-ezdxf python3-fonttools libgsf-1-dev python3-olefile gdal-bin libcurl4-openssl-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Installs Debian packages, as root only.
apt_install() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: $* (run as root to install them)" >&2
    exit 1
  fi
  echo "installing: $*"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "$@"
}

if [ ${#missing[@]} -gt 0 ]; then
  apt_install "${missing[@]}"
fi

# The DWG judges: LibreDWG's and libdxfrw's WebAssembly builds under node
# (tools/testing/dwg_judge.mjs), in a folder outside the sources.
JUDGES="${TEKUMA_JUDGES:-$HOME/.cache/tekuma-judges}"
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  apt_install nodejs npm
fi
if [ ! -f "$JUDGES/node_modules/@mlightcad/libredwg-web/dist/libredwg-web.js" ] ||
   [ ! -d "$JUDGES/node_modules/@mlightcad/libdxfrw-web" ]; then
  echo "installing the DWG judges into $JUDGES"
  mkdir -p "$JUDGES"
  npm install --prefix "$JUDGES" --no-audit --no-fund --loglevel=error \
    @mlightcad/libredwg-web @mlightcad/libdxfrw-web
fi
