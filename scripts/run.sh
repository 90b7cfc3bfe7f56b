#!/usr/bin/env bash
# Sets up, builds and runs the main program on the small sample.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
out=$(mktemp -d)
build/release/bin/tekuma --tour samples "$out"
echo "tour output in $out"
