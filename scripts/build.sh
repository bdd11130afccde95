#!/usr/bin/env bash
# Configures and builds one build tree: build.sh DIR [cmake options...] [-- TARGETS...]
# (without targets, everything).
set -euo pipefail
dir=$1
shift
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/.." && pwd)
# ccache finds objects compiled in another checkout of the same sources.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$root/$dir" -G Ninja "${options[@]}" >/dev/null
ninja -C "$root/$dir" "$@"
