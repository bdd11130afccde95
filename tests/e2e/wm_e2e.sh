#!/usr/bin/env bash
# The desktop program under a real window manager (openbox on a virtual X server), where
# tool windows get frames and quit signals meet real modal windows. Each case prints what
# is on disk afterwards, the exit code and the time to exit:
#   1. tool-window places near -2^31 in autoload.wrp: the windows come back at the top
#      left corner at their size (the sanitizer build must not report an overflow);
#   2. SIGTERM while the Open dialog is up;
#   3. a named pipe nobody writes into as PATH, and SIGTERM meanwhile;
#   4. SIGTERM while the box of a failed save at exit is up: the session is kept as a
#      recovery file;
#   5. two programs in one folder: the second keeps its own log and leaves autoload.wrp
#      alone; the next start announces its session.
# Usage: wm_e2e.sh WIREWRIGHT SOURCE_DIR. Exit 77 (skipped) without Xvfb, xdotool or openbox.
set -euo pipefail
program=$1
source=$2
. "$(dirname "$0")/e2e_lib.sh"
# The main window's title begins with the version CMake sets (the ctest entry passes it).
: "${WW_VERSION:?WW_VERSION is not set}"
e2e_require Xvfb xdotool xprop openbox
e2e_require_xlib
e2e_on_xvfb -- "$@"
e2e_work
# In a sanitizer build: what system libraries keep on a real display is not ours.
export LSAN_OPTIONS="suppressions=$e2e_here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
e2e_kill_signal=KILL
e2e_openbox

case_dir=
fail() {
  echo "FAIL: $*" >&2
  set +e
  xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do echo "window $w: $(xdotool getwindowname "$w")" >&2; done
  for f in "$case_dir"/wirewright*.log "$work"/out-*.txt; do
    if [ -f "$f" ]; then echo "--- $f" >&2; cat "$f" >&2; fi
  done
  exit 1
}
now() { date +%s%N; }
ms() { echo $((($(now) - $1) / 1000000)); }

# Starts the program in the case's folder; sets $pid.
start() {
  local name=$1
  shift
  "$program" --device null "$@" >"$work/out-$name.txt" 2>&1 &
  pid=$!
  pids+=("$pid")
}
# Waits for $pid to end; sets $status and $took (ms since $1).
waitExit() {
  local since=$1
  for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "still running $(ms "$since") ms after the signal"
  status=0
  wait "$pid" || status=$?
  took=$(ms "$since")
}
# Closes the window as its close button does; asks again while the program runs (a
# request that comes while the window manager is still mapping a window can be lost).
closeAndWait() {
  local win=$1 since
  since=$(now)
  for _ in 1 2 3 4 5; do
    xwin close "$win" 2>/dev/null || true
    for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null || break
  done
  waitExit "$since"
}
newCase() {
  case_dir=$work/$1
  mkdir -p "$case_dir"
  cd "$case_dir"
}
sanitizerClean() { ! grep -q 'runtime error\|AddressSanitizer' "$work/out-$1.txt" || fail "$(cat "$work/out-$1.txt")"; }

# 1. Places near -2^31 while openbox frames the tool windows.
newCase overflow
printf 'FILETYPE WRP\r\nSCOPEWINDOW 1,-2147483648,-2147483648\r\nMIXERWINDOW 1,-2147483648,-2147483647,400,300\r\nTRANSPORTWINDOW 1,-2147483647,-2147483648\r\n{{{PATCH\r\nOFFSET 0,0\r\n}}}PATCH\r\n' >autoload.wrp
start overflow
win=$(waitWindow "$title" 200) || fail "no main window"
sleep 1
closeAndWait "$win"
[ "$status" -eq 0 ] || fail "exit status $status"
sanitizerClean overflow
for key in SCOPEWINDOW MIXERWINDOW TRANSPORTWINDOW; do
  line=$(grep "^$key " autoload.wrp | tr -d '\r') || fail "no $key line"
  IFS=, read -r visible x y w h <<<"${line#* }"
  # On the 1280x900 screen, its title bar reachable; not pushed to the far corner.
  [ "$visible" = 1 ] && [ "$x" -ge 0 ] && [ "$x" -lt 1000 ] && [ "$y" -ge 0 ] && [ "$y" -lt 700 ] ||
    fail "$key placed at $line, not on the screen"
  if [ "$key" = MIXERWINDOW ]; then
    [ "$w" -eq 400 ] && [ "$h" -eq 300 ] || fail "the mixer console is $w x $h, not 400 x 300"
  fi
done
echo "places near -2^31 under openbox: $(grep WINDOW autoload.wrp | tr -d '\r' | tr '\n' ' ')exit $status, ok"

# 2. SIGTERM while the Open dialog is up.
newCase open-dialog
start open-dialog
win=$(waitWindow "$title" 200) || fail "no main window"
sleep 0.5
xdotool windowfocus --sync "$win" key ctrl+o
dialog=$(waitWindow '^Open$|Open File|Find' 200) || fail "no open dialog"
sleep 0.3
since=$(now)
kill -TERM "$pid"
waitExit "$since"
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q '^}}}PATCH' autoload.wrp || fail "autoload.wrp incomplete"
grep -q 'Shutdown: Closing logfile' wirewright.log || fail "the log is not complete"
echo "SIGTERM with the Open dialog up: autoload.wrp whole, exit $status after $took ms, ok"

# 3. A named pipe nobody writes into, as PATH; SIGTERM while the window waits for it.
newCase pipe
mkfifo pipe.wrp
since=$(now)
start pipe "$case_dir/pipe.wrp"
win=$(waitWindow "$title" 200) || fail "no main window"
shown=$(ms "$since")
kill -TERM "$pid"
since=$(now)
waitExit "$since"
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q '^no data on the pipe' wirewright.log || fail "the log does not say there was no data"
grep -q '^}}}PATCH' autoload.wrp || fail "autoload.wrp incomplete"
echo "a pipe without a writer as PATH: window after $shown ms, \"no data on the pipe\", exit $status $took ms after SIGTERM, ok"

# 4. SIGTERM while the box of a failed save at exit is up.
newCase save-box
start save-box
win=$(waitWindow "$title" 200) || fail "no main window"
mkdir -p autoload.wrp/inside
sleep 1
box=
for _ in 1 2 3; do
  xwin close "$win"
  for _ in $(seq 30); do
    box=$(xdotool search --onlyvisible --name '^Wirewright Save error$' 2>/dev/null | head -n 1) || true
    [ -n "$box" ] && break 2
    sleep 0.1
  done
done
[ -n "$box" ] || fail "no save error box"
since=$(now)
kill -TERM "$pid"
waitExit "$since"
[ "$status" -eq 0 ] || fail "exit status $status"
[ -f "$XDG_STATE_HOME/wirewright/recovery-$pid.wrp" ] || fail "the session was not kept as a recovery file"
grep -q '^}}}PATCH' "$XDG_STATE_HOME/wirewright/recovery-$pid.wrp" || fail "the recovery file is incomplete"
grep -q '^Shutdown: The patch could not be saved' wirewright.log || fail "the log does not tell the failed save"
echo "SIGTERM with the failed-save box up: recovery-$pid.wrp kept, exit $status after $took ms, ok"
rm -rf "$XDG_STATE_HOME"

# 5. Two programs in one folder.
newCase two
start first
first=$pid
firstWin=$(waitWindow "$title" 200) || fail "no first window"
start second
second=$pid
for _ in $(seq 100); do [ -f "wirewright-$second.log" ] && break; sleep 0.1; done
[ -f "wirewright-$second.log" ] || fail "the second program has no log of its own"
waitWindow '^Wirewright$' 200 >/dev/null || fail "no notice from the second program"
sleep 1
secondWin=$(xdotool search --all --onlyvisible --pid "$second" --name "$title" | head -n 1)
[ -n "$secondWin" ] || fail "no second main window"
closeAndWait "$secondWin"
[ "$status" -eq 0 ] || fail "the second exited $status"
[ ! -f autoload.wrp ] || fail "the second program wrote autoload.wrp"
[ -f "$XDG_STATE_HOME/wirewright/recovery-$second.wrp" ] || fail "the second program's session is lost"
pid=$first
closeAndWait "$firstWin"
[ "$status" -eq 0 ] || fail "the first exited $status"
grep -q '^}}}PATCH' autoload.wrp || fail "the first program's autoload.wrp is incomplete"
grep -q 'Activated: logfile' wirewright.log && grep -q 'Shutdown: Closing logfile' wirewright.log ||
  fail "the first program's log is not whole"
start third
win=$(waitWindow "$title" 200) || fail "no third window"
sleep 1
for _ in $(seq 50); do grep -q '^Recovery: .*unsaved-' wirewright.log && break; sleep 0.1; done
grep -q '^Recovery: .*unsaved-' wirewright.log || fail "the next start does not announce the second's session"
closeAndWait "$win"
[ "$status" -eq 0 ] || fail "the third exited $status"
echo "two programs in one folder: autoload.wrp and wirewright.log the first's, wirewright-$second.log, its session announced at the next start, ok"
echo "5 passed, 0 failed"
