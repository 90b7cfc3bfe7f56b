#!/usr/bin/env bash
# Sets up, builds and runs the main program on the small sample: the tour
# makes a project of the sample plan, then the application opens on it.
# With a display (DISPLAY set) its window shows until a person closes it;
# without one it runs headless, prints what it held and closes again.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
out=$(mktemp -d)
build/release/bin/tekuma --presenter headless --tour samples "$out"
echo "tour output in $out"
echo
build/release/bin/tekuma "$out/plan.kmd"
