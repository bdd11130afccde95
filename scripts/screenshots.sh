#!/usr/bin/env bash
# Renders the program's windows on a virtual X server and writes PNGs into DIR:
#   main-mode0.png .. main-mode2.png   the main window with patches/demo.wrp, one per cable
#                                       display mode, with the tool windows beside it
#   quickadd.png                        the quick-add field (Tab) over the editor, "env" typed
#   main-zoom50.png, main-zoom200.png  the same in mode 1 with the editor zoomed to 50 % and
#                                       200 % (the zoom kept in a settings file of their own)
#   help-editor.png, help-about.png,    the help window with three of its pages
#   help-contents.png
# each at device pixel ratio 1 and (with -2x in the name) 2, playing, so the scope and the
# meter show the sound.
# Usage: scripts/screenshots.sh DIR [WIREWRIGHT]. Needs Xvfb, xdotool and ImageMagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
program=${2:-$root/build/src/wirewright}
[ -x "$program" ] || { echo "screenshots: build the program first ($program)" >&2; exit 1; }

shoot() {  # shoot SCALE SUFFIX MODE [ZOOM]
  local scale=$1 suffix=$2 mode=$3 zoom=${4:-}
  local work name=main-mode$mode
  work=$(mktemp -d)
  {
    mkdir -p "$work/$mode"
    if [ -n "$zoom" ]; then
      name=main-zoom$zoom
      mkdir -p "$work/config/wirewright"
      printf '[editor]\nzoom=%d\n' "$zoom" >"$work/config/wirewright/wirewright.conf"
      export XDG_CONFIG_HOME=$work/config
    fi
    {
      cat "$root/patches/demo.wrp"
      printf 'PATCHCABLES %d\r\nCURRENTFILE %s,demo.wrp\r\n' "$mode" "$root/patches/demo.wrp"
      # The tool windows beside the main window (positions in device-independent pixels).
      printf 'TRANSPORTWINDOW 1,760,40\r\nSCOPEWINDOW 1,760,170\r\nMIXERWINDOW 1,760,480,420,330\r\n'
    } >"$work/$mode/autoload.wrp"
    (cd "$work/$mode" && QT_SCALE_FACTOR=$scale "$program" --device null >/dev/null 2>&1 &
     echo $! >"$work/pid")
    local win=""
    for _ in $(seq 100); do
      win=$(xdotool search --onlyvisible --name '^Wirewright [0-9]' 2>/dev/null | head -n 1) || true
      [ -n "$win" ] && break
      sleep 0.1
    done
    [ -n "$win" ] || { echo "screenshots: no window" >&2; exit 1; }
    sleep 1
    # Play, so the scope and the meter show the sound: the Play button of the toolbar.
    local top
    top=$(/usr/bin/python3 "$root/tests/e2e/xwin.py" rowof "$win" $((600 * scale)) c0c0c0)
    xdotool mousemove 1 1 sleep 0.2 mousemove --window "$win" $((272 * scale)) $((top + 16 * scale)) sleep 0.2 click 1
    sleep 1.5
    import -window root "$out/$name$suffix.png"
    if [ "$mode" = 1 ] && [ -z "$zoom" ]; then
      xdotool mousemove --window "$win" $((250 * scale)) $((top + 250 * scale)) sleep 0.2
      xdotool windowfocus --sync "$win" key Tab sleep 0.3 type --delay 80 env
      sleep 0.5
      import -window root "$out/quickadd$suffix.png"
      xdotool key Escape
      sleep 0.3
    fi
    if [ "$mode" = 2 ] && [ -z "$zoom" ]; then
      xdotool windowfocus --sync "$win" key F1
      sleep 0.8
      import -window root "$out/help-editor$suffix.png"
      # About: the Help menu's last item.
      xdotool windowfocus --sync "$win" key alt+h Up Return
      sleep 0.8
      import -window root "$out/help-about$suffix.png"
      # Contents: the Help menu's second item.
      xdotool windowfocus --sync "$win" key alt+h Down Return
      sleep 0.8
      import -window root "$out/help-contents$suffix.png"
    fi
    # Let it close before the next one starts, so the next search finds the new window.
    local pid
    pid=$(cat "$work/pid")
    kill -TERM "$pid"
    while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  }
  rm -rf "$work"
}

export -f shoot
export root out program
# Each picture on a server of its own, so no window of an earlier run is in the way.
for mode in 0 1 2; do
  "$root/scripts/with-xvfb.sh" -s 1600x1000x24 bash -c "shoot 1 '' $mode"
  "$root/scripts/with-xvfb.sh" -s 3200x2000x24 bash -c "shoot 2 -2x $mode"
done
for zoom in 50 200; do
  "$root/scripts/with-xvfb.sh" -s 1600x1000x24 bash -c "shoot 1 '' 1 $zoom"
  "$root/scripts/with-xvfb.sh" -s 3200x2000x24 bash -c "shoot 2 -2x 1 $zoom"
done
ls "$out"
