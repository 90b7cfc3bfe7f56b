#!/usr/bin/env bash
# Sets up, builds and runs the main program on the small sample: the tour
# makes a project of the sample plan, then the application starts headless,
# opens that project, and closes again.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
out=$(mktemp -d)
# With a display, a person sees the windows; without one they run headless.
if [ -n "${DISPLAY:-}" ]; then export TEKUMA_PRESENTER=${TEKUMA_PRESENTER:-x11}; fi
build/release/bin/tekuma --tour samples "$out"
echo "tour output in $out"
echo
build/release/bin/tekuma "$out/plan.kmd"
