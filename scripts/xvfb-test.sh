#!/usr/bin/env bash
# Runs a test program of the presenter on a virtual X display of its own.
# Missing tools fail the test at once; the whole run is bounded in time.
set -euo pipefail
for t in xvfb-run Xvfb xdotool import xwininfo xauth xprop openbox; do
  if ! command -v "$t" >/dev/null 2>&1; then
    echo "xvfb-test: $t is missing (scripts/setup.sh installs it); the X tests cannot run" >&2
    exit 1
  fi
done
export TEKUMA_TESTING=1
unset TEKUMA_PRESENTER
exec timeout --kill-after=10 900 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
