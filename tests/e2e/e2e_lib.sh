# The start-up the desktop end-to-end scripts share. Source it after setting `program` and
# `source`; then call, in this order, what the script needs:
#   e2e_require TOOL...      exit 77 (skipped) unless every tool is installed
#   e2e_require_xlib         the same for python3-xlib (xwin.py)
#   e2e_on_xvfb [OPTION...] -- ARG...
#                            run the script again, once, on a virtual X server of its own
#                            (the options go to scripts/with-xvfb.sh)
#   e2e_work                 $work, a fresh folder, and a cleanup at exit that ends every
#                            process in $pids (with $e2e_kill_signal, TERM unless set), the
#                            window manager, and removes $work
#   e2e_openbox              openbox on that display, waited for; its output in $work
# and use waitWindow NAME [TENTHS] (prints the id of a shown window whose name matches,
# waiting up to TENTHS tenths of a second, 100 unless given), xwin (xwin.py) and $title
# (the main window's title, from WW_VERSION, when the ctest entry sets it).
e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ -n "${WW_VERSION:-}" ]; then
  title="^Wirewright ${WW_VERSION//./\\.}( |$)"
fi

e2e_require() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
}

e2e_require_xlib() {
  /usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "skipped: python3-xlib is not installed"; exit 77; }
}

e2e_on_xvfb() {
  local options=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    options+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  [ -n "${DISPLAY_READY:-}" ] && return 0
  exec env DISPLAY_READY=1 "$source/scripts/with-xvfb.sh" "${options[@]}" bash "$0" "$@"
}

pids=()
e2e_wm=
e2e_cleanup() {
  local p
  for p in "${pids[@]}"; do kill "-${e2e_kill_signal:-TERM}" "$p" 2>/dev/null || true; done
  [ -n "$e2e_wm" ] && kill "$e2e_wm" 2>/dev/null || true
  for p in "${pids[@]}" $e2e_wm; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}

e2e_work() {
  work=$(mktemp -d)
  trap e2e_cleanup EXIT
}

e2e_openbox() {
  openbox --sm-disable >"$work/openbox.txt" 2>&1 &
  e2e_wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  echo "FAIL: openbox did not start" >&2
  exit 1
}

xwin() { /usr/bin/python3 "$e2e_here/xwin.py" "$@"; }

waitWindow() {
  local name=$1 tenths=${2:-100} id=""
  for _ in $(seq "$tenths"); do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
