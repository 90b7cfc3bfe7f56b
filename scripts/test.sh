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
# The tests that compute hold one of the processors each (the "cpu"
# resource); the X test runs, which spend nearly all their time waiting on
# their displays (the pauses between a person's inputs), take none and run
# beside them, up to 16 at once.
procs=$(nproc)
printf '{"version":{"major":1,"minor":0},"local":[{"cpu":[{"id":"0","slots":%d}]}]}\n' "$procs" > ctest-resources.json
ctest --output-on-failure -j "$(( procs + 16 ))" --resource-spec-file ctest-resources.json --timeout 1500
