#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb). Tests that send real input through the X
# server need one: on a display shared with other tests, a window mapped later lies over theirs
# and takes the keyboard focus (there is no window manager). The server ends with the command.
set -uo pipefail
if ! command -v Xvfb >/dev/null; then exec "$@"; fi
# Xvfb names its display on the pipe once it accepts clients. It lives as long as this script:
# not until its last client leaves, since a test may open and close the display (a child
# process of its own) before the test process itself connects; and the parent-death signal
# ends it should this script be killed.
exec 3< <(exec setpriv --pdeathsig TERM Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null' EXIT
if ! read -r -t 60 number <&3; then
  echo "own-display: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
