#!/usr/bin/env bash
# Runs a test program of the presenter on a virtual X display of its own.
# Missing tools fail the test at once; the whole run is bounded in time.
#
# The server picks its own free display number (-displayfd) and says which
# once it accepts connections, so that several such runs can start at the
# same moment (xvfb-run -a looks for a free number before the server takes
# it, and two runs started together race for the same one).
set -euo pipefail
for t in Xvfb xdotool import xwininfo xauth xprop openbox; do
  if ! command -v "$t" >/dev/null 2>&1; then
    echo "xvfb-test: $t is missing (scripts/setup.sh installs it); the X tests cannot run" >&2
    exit 1
  fi
done
export TEKUMA_TESTING=1
# The drivers find the windows they work through the tool built beside the
# test program (tools/testing/xwindow.cpp).
TEKUMA_XWINDOW="$(cd "$(dirname "${1:-.}")" && pwd)/tekuma_xwindow"
if [ ! -x "$TEKUMA_XWINDOW" ]; then
  echo "xvfb-test: $TEKUMA_XWINDOW is missing (it is built with the X tests); the X tests cannot run" >&2
  exit 1
fi
export TEKUMA_XWINDOW
unset TEKUMA_PRESENTER

dir=$(mktemp -d "${TMPDIR:-/tmp}/tekuma-xvfb-XXXXXX")
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# The server takes every cookie of its authority file whatever display it
# names; the client looks its own up by the display's number.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
: >"$dir/auth"
xauth -q -f "$dir/auth" add :0 . "$cookie"
# The display file made here, before the server's shell opens it: the loop
# below may read it before the background job has run its redirection.
: >"$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth "$dir/auth" 3>"$dir/display" 2>"$dir/server.log" &
server=$!
display=
for _ in $(seq 600); do
  display=$(tr -d ' \n' <"$dir/display")
  [ -n "$display" ] && break
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  sleep 0.05
done
if [ -z "$display" ]; then
  echo "xvfb-test: Xvfb did not start:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi
xauth -q -f "$dir/auth" add ":$display" . "$cookie"
export DISPLAY=":$display" XAUTHORITY="$dir/auth"
status=0
timeout --kill-after=10 900 "$@" || status=$?
exit "$status"
