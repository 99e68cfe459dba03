#!/usr/bin/env bash
# The sandbox check of ./dev test: silent success when bubblewrap starts, one line with the
# cause and the remedy when it cannot (forced with a program that fails).
set -u
probe="$1"
fail() { echo "FAIL: $*"; exit 1; }

out="$(TALLYO_BWRAP=true "$probe")" || fail "a starting bubblewrap was reported as failing"
[ -z "$out" ] || fail "success printed: $out"

out="$(TALLYO_BWRAP=false "$probe")" && fail "a failing bubblewrap was reported as usable"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "expected one line, got: $out"
case "$out" in *"cannot start"*"Remedy:"*) ;; *) fail "no cause and remedy in: $out" ;; esac

out="$(TALLYO_BWRAP=/nonexistent/bwrap "$probe")" && fail "a missing bubblewrap was reported as usable"
case "$out" in *"not installed"*) ;; *) fail "missing program not named: $out" ;; esac
echo "ok"
