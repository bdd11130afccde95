#!/usr/bin/env bash
# The desktop program end to end on a real (virtual) X server, driven as a user would:
#   1. start `wirewright --device null` in an empty folder;
#   2. press Play on the toolbar with a real click, and see the button go down;
#   3. open patches/demo.wrp with Ctrl+O through the file dialog;
#   4. close the window through the window system (WM_DELETE_WINDOW);
#   5. check that it exited 0 with a complete wirewright.log and an autoload.wrp holding
#      the demo patch;
#   6. start it again, press Play, send SIGTERM, and check the autoload file is complete.
# Usage: desktop_e2e.sh WIREWRIGHT SOURCE_DIR. Exit 77 (skipped) without Xvfb or xdotool.
set -euo pipefail
program=$1
source=$2
. "$(dirname "$0")/e2e_lib.sh"
e2e_require Xvfb xdotool
e2e_require_xlib
e2e_on_xvfb -- "$@"
e2e_work
fail() { echo "FAIL: $*" >&2; [ -f "$work/run/wirewright.log" ] && cat "$work/run/wirewright.log" >&2; exit 1; }

# Where the toolbar starts inside the window (below the menu bar): the first row of its
# light grey at a column right of the buttons.
toolbarTop() { xwin rowof "$1" 600 c0c0c0; }

mkdir -p "$work/run"
cd "$work/run"
"$program" --device null >"$work/out.txt" 2>&1 &
pid=$!
win=$(waitWindow '^Wirewright [0-9]') || fail "no main window"
sleep 0.5
top=$(toolbarTop "$win")
[ "$top" -ge 0 ] || fail "no toolbar found"

# Play: client x 257..287. The button's picture changes when it goes down.
before=$(xwin digest "$win" 257 "$top" 32 32)
xdotool mousemove --window "$win" 272 $((top + 16)) click 1
sleep 0.5
after=$(xwin digest "$win" 257 "$top" 32 32)
[ "$before" != "$after" ] || fail "the Play button did not go down"

# Ctrl+O and the file dialog: type the path, Enter.
xdotool windowfocus --sync "$win" key ctrl+o
dialog=$(waitWindow 'Open|Wirewright') || fail "no open dialog"
sleep 0.5
xdotool type --delay 5 "$source/patches/demo.wrp"
xdotool key Return
for _ in $(seq 50); do
  case $(xdotool getwindowname "$win") in *demo.wrp) break ;; esac
  sleep 0.1
done
case $(xdotool getwindowname "$win") in *demo.wrp) ;; *) fail "the title does not name demo.wrp" ;; esac

xwin close "$win"
status=0
wait $pid || status=$?
[ $status -eq 0 ] || fail "exit status $status"
grep -q 'Shutdown: Closing logfile' wirewright.log || fail "the log is not complete"
grep -q 'Deactivated: onlineHelpWindow' wirewright.log || fail "the windows were not destroyed"
grep -q '^CURRENTFILE .*demo.wrp,demo.wrp' autoload.wrp || fail "autoload.wrp does not name the demo"
modules=$(grep -c '^{{{MODULE' autoload.wrp)
expected=$(grep -c '^{{{MODULE' "$source/patches/demo.wrp")
[ "$modules" -eq "$expected" ] || fail "autoload.wrp has $modules modules, the demo $expected"
grep -q '^}}}PATCH' autoload.wrp || fail "autoload.wrp is cut short"
echo "close through the window system: ok"

# SIGTERM while playing: the normal shutdown writes the autoload file.
rm -f autoload.wrp.old
cp autoload.wrp autoload.before
"$program" --device null >>"$work/out.txt" 2>&1 &
pid=$!
win=$(waitWindow '^Wirewright [0-9]') || fail "no main window the second time"
sleep 0.5
top=$(toolbarTop "$win")
xdotool mousemove --window "$win" 272 $((top + 16)) click 1
sleep 0.3
kill -TERM $pid
status=0
wait $pid || status=$?
[ $status -eq 0 ] || fail "exit status $status after SIGTERM"
grep -q '^}}}PATCH' autoload.wrp || fail "autoload.wrp incomplete after SIGTERM"
modules=$(grep -c '^{{{MODULE' autoload.wrp)
[ "$modules" -eq "$expected" ] || fail "autoload.wrp lost modules after SIGTERM"
grep -q 'Shutdown: Closing logfile' wirewright.log || fail "the log is not complete after SIGTERM"
echo "SIGTERM while playing: ok"
echo "1 passed, 0 failed"
