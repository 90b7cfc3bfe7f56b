#!/usr/bin/env bash
# Sets up, builds under AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh test
# The core's folders point one way: no object of the core library may take a
# symbol from a higher layer.
/usr/bin/python3 scripts/layercheck.py build/test
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build/test
# One run more than the processors: the X test runs spend most of their time
# waiting on their displays (the pauses between a person's inputs).
ctest --output-on-failure -j "$(( $(nproc) + 1 ))" --timeout 1500
