#!/usr/bin/env bash
# Runs a command on a fresh virtual X server: with-xvfb.sh [-s WxHxD] COMMAND [ARGS...].
# The server picks a free display number; it is stopped when the command ends.
set -euo pipefail
screen=1280x900x24
if [ "${1:-}" = "-s" ]; then
  screen=$2
  shift 2
fi
command -v Xvfb >/dev/null || { echo "with-xvfb: Xvfb is not installed (Debian xvfb)" >&2; exit 77; }
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$fifo"
rm -f "$fifo"
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true' EXIT
DISPLAY=":$number" "$@"
