#!/usr/bin/env bash
# The tool windows under a real window manager (openbox on a virtual X server), as a user
# meets them: the program starts with the playback control window shown; the scope and
# the mixer console are opened from the Window menu; the help window from Help > About.
# Every shown tool window must have a frame with its title bar on the screen, move when
# its title bar is dragged, and hide when its close button is clicked.
# Usage: openbox_e2e.sh WIREWRIGHT SOURCE_DIR. Exit 77 (skipped) without the tools.
set -euo pipefail
program=$(realpath "$1")
source=$(realpath "$2")
. "$(dirname "$0")/e2e_lib.sh"
# The main window's title begins with the version CMake sets (the ctest entry passes it).
: "${WW_VERSION:?WW_VERSION is not set}"
e2e_require Xvfb xdotool xprop xwininfo openbox
e2e_on_xvfb -s 1024x768x24 -- "$@"
e2e_work
fail() { echo "FAIL: $*" >&2; exit 1; }
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state HOME=$work
e2e_openbox

# The window's frame (its parent, which the window manager made): "x y width height".
frameOf() {
  local parent
  parent=$(xwininfo -id "$1" -tree | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  xwininfo -id "$parent" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}
clientXY() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'; }
titleHeight() { xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\),.*/\1/p'; }
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

# One tool window: framed, title bar on the screen, moved by a drag of its title bar,
# hidden by its close button.
checkToolWindow() {
  local name=$1 id top fx fy fw fh cx cy nx ny
  id=$(waitWindow "^$name\$") || fail "$name is not shown"
  sleep 0.5
  top=$(titleHeight "$id")
  [ -n "$top" ] && [ "$top" -gt 4 ] || fail "$name has no title bar (frame extents: $(xprop -id "$id" _NET_FRAME_EXTENTS))"
  read -r fx fy fw fh < <(frameOf "$id")
  [ "$fy" -ge 0 ] && [ "$fx" -ge 0 ] && [ $((fx + fw)) -le 1024 ] ||
    fail "$name's title bar is off the screen (frame at $fx,$fy size ${fw}x$fh)"
  read -r cx cy < <(clientXY "$id")
  # Drag the title bar by (-40, +50), left of the buttons.
  xdotool mousemove $((fx + 60)) $((fy + top / 2)) sleep 0.2 mousedown 1 sleep 0.2 \
    mousemove $((fx + 40)) $((fy + top / 2 + 25)) sleep 0.2 mousemove $((fx + 20)) $((fy + top / 2 + 50)) \
    sleep 0.2 mouseup 1
  sleep 0.5
  read -r nx ny < <(clientXY "$id")
  [ "$nx" -eq $((cx - 40)) ] && [ "$ny" -eq $((cy + 50)) ] ||
    fail "$name did not follow its title bar: $cx,$cy -> $nx,$ny"
  # The close button is the last one on the right of the title bar.
  read -r fx fy fw fh < <(frameOf "$id")
  xdotool mousemove $((fx + fw - top / 2 - 2)) $((fy + top / 2)) sleep 0.2 click 1
  for _ in $(seq 30); do shown "^$name\$" || break; sleep 0.1; done
  shown "^$name\$" && fail "$name did not close with its close button"
  echo "ok: $name"
}

mkdir -p "$work/run"
cd "$work/run"
for start in first second; do
  "$program" --device null >"$work/out-$start.txt" 2>&1 &
  pid=$!
  pids+=($pid)
  win=$(waitWindow "$title") || fail "no main window"
  sleep 0.5
  checkToolWindow "Playback control"
  # Window > Output Scope, Window > Mixing Console, Help > About; one at a time, so that
  # none lies over another's title bar.
  for pair in "alt+w s|Output Scope" "alt+w m|Mixer Console" "alt+h Up Return|About"; do
    xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
    sleep 0.3
    # shellcheck disable=SC2086
    xdotool key --delay 150 ${pair%%|*}
    checkToolWindow "${pair#*|}"
  done
  # The program ends through the window system; the next start reads what it kept.
  /usr/bin/python3 "$source/tests/e2e/xwin.py" close "$win" 2>/dev/null || xdotool key --window "$win" alt+F4
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end"
  wait "$pid" || fail "the program ended with an error"
  # The second start shows the playback control window again.
  sed -i 's/^TRANSPORTWINDOW 0,/TRANSPORTWINDOW 1,/' autoload.wrp
done
echo "openbox: every tool window framed, moved and closed"
