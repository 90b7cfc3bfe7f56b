#!/usr/bin/env bash
# Sets up, builds and runs the main program on the small sample.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
out=$(mktemp -d)
# With a display, a person sees the windows; without one they run headless.
if [ -n "${DISPLAY:-}" ]; then export TEKUMA_PRESENTER=${TEKUMA_PRESENTER:-x11}; fi
build/release/bin/tekuma --tour samples "$out"
echo "tour output in $out"
