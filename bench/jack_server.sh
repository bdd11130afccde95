# A JACK server of a bench script's own, on the dummy driver. Source it, then call
# jack_server NAME RATE PERIOD: it makes $work (a fresh folder, the server's log in
# $work/jackd.log), exports JACK_DEFAULT_SERVER, starts the server and waits for it. At
# exit every process in $pids ends, the clients first (the last started first: jack_metro
# hangs when its server is gone before it), then $work goes.
pids=()
jack_server_cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; --i)); do
    kill "${pids[i]}" 2>/dev/null || true
    sleep 0.3
    kill -9 "${pids[i]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}

jack_server() {  # jack_server NAME RATE PERIOD
  work=$(mktemp -d)
  trap jack_server_cleanup EXIT
  export JACK_DEFAULT_SERVER="$1$$"
  jackd --no-mlock -n "$JACK_DEFAULT_SERVER" -d dummy -r "$2" -p "$3" >"$work/jackd.log" 2>&1 &
  pids+=($!)
  jack_wait -w -t 10 >/dev/null 2>&1
}
