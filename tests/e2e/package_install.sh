#!/usr/bin/env bash
# The Debian package on this machine, as a user gets it: `apt-get install ./DEB`, then
#   - both programs run from the PATH and show the package's version; wirewright-cli
#     renders the demo patch, and the desktop program opens its window on a virtual X
#     server and writes its log;
#   - the man pages are found by man;
#   - the menu entry is in place, valid, and offered for patch files;
#   - the shared MIME database knows the patch file type;
#   - the metainfo validates;
#   - the factory library is in /usr/share/wirewright/patches, and an example renders;
#   - an LV2 bundle in the package is found by lv2ls, with its presets;
# then `apt-get remove`, after which nothing of the package is left: none of its files,
# no file the install made that no other package owns, no trace in the desktop caches.
# Needs root and changes the system: CI runs it on a fresh machine. It refuses to run
# where wirewright is installed already, so that it never removes someone's copy.
# Usage: install_test.sh DEB SOURCE_DIR. Exit 77 (skipped) when not root.
set -euo pipefail
deb=$(realpath "$1")
source=$(cd "$2" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "skipped: installing a package needs root"; exit 77; }
if dpkg-query -W -f='${Status}' wirewright 2>/dev/null | grep -q 'installed'; then
  echo "FAIL: wirewright is installed already; remove it first (apt-get remove wirewright)" >&2
  exit 1
fi
work=$(mktemp -d)
chmod 755 "$work"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
# Waits on another apt or dpkg instead of failing at once.
apt() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"; }
removed=0
cleanUp() {
  [ "$removed" = 1 ] || apt remove wirewright >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanUp EXIT

version=$(dpkg-deb -f "$deb" Version)
# Every path under these folders, before the package comes.
snapshot() { find /usr /etc /opt -xdev 2>/dev/null | sort; }
snapshot >"$work/before.txt"

# apt reads local packages as its unprivileged user: give it a copy it may read.
cp "$deb" "$work/"
apt install "$work/$(basename "$deb")"
dpkg -L wirewright | sort >"$work/files.txt"

# The programs, from the PATH.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_STATE_HOME="$work/home/state"
mkdir -p "$HOME"
[ "$(command -v wirewright)" = /usr/bin/wirewright ] || fail "wirewright is not /usr/bin/wirewright"
[ "$(command -v wirewright-cli)" = /usr/bin/wirewright-cli ] || fail "wirewright-cli is not /usr/bin/wirewright-cli"
[ "$(wirewright --version)" = "wirewright $version" ] || fail "wirewright --version: $(wirewright --version)"
[ "$(wirewright-cli --version)" = "wirewright-cli $version" ] || fail "wirewright-cli --version"
wirewright-cli render "$source/patches/demo.wrp" "$work/demo.wav" --seconds 1 --quiet ||
  fail "wirewright-cli render"
# The factory library, as File > Examples finds it; an example renders from there.
[ -f /usr/share/wirewright/patches/showcase/night-drive.wrp ] || fail "no examples in /usr/share/wirewright/patches"
[ "$(find /usr/share/wirewright/patches -name '*.wrp' | wc -l)" = "$(find "$source/patches" -name '*.wrp' | wc -l)" ] ||
  fail "the package does not hold every patch of the library"
wirewright-cli render /usr/share/wirewright/patches/showcase/night-drive.wrp "$work/ex.wav" --seconds 1 --quiet ||
  fail "wirewright-cli render of an installed example"
[ "$(stat -c %s "$work/demo.wav" 2>/dev/null)" = $((44 + 44100 * 4)) ] || fail "the rendered demo has the wrong size"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  # The window, then the log's header (SIGTERM ends it as closing the window does).
  mkdir -p "$work/run"
  (cd "$work/run" && "$source/scripts/with-xvfb.sh" bash -c '
    wirewright --device null >"$1/out.txt" 2>&1 &
    pid=$!
    for _ in $(seq 150); do
      xdotool search --onlyvisible --name "^Wirewright $2" >/dev/null 2>&1 && break
      sleep 0.1
    done
    xdotool search --onlyvisible --name "^Wirewright $2" >/dev/null 2>&1 || echo "no window" >>"$1/out.txt"
    kill -TERM $pid
    wait $pid' _ "$work" "$version") || fail "the desktop program did not end with 0: $(cat "$work/out.txt")"
  grep -q "no window" "$work/out.txt" && fail "the desktop program opened no window: $(cat "$work/out.txt")"
  grep -qx "Wirewright $version" "$work/run/wirewright.log" 2>/dev/null || fail "no log header with the version"
else
  echo "note: Xvfb or xdotool is missing; the desktop program's window was not checked"
fi

# The man pages, the menu entry, the file type, the metainfo.
for page in wirewright wirewright-cli; do
  [ "$(man -w "$page" 2>/dev/null)" = "/usr/share/man/man1/$page.1.gz" ] || fail "man does not find $page(1)"
done
desktop=/usr/share/applications/wirewright.desktop
[ -f "$desktop" ] || fail "no menu entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "the menu entry does not validate"
  # desktop-file-utils' trigger offers the entry for the file type.
  grep -q '^text/x-wirewright-patch=.*wirewright\.desktop' /usr/share/applications/mimeinfo.cache ||
    fail "the menu entry is not offered for patch files"
fi
[ -f /usr/share/icons/hicolor/48x48/apps/wirewright.png ] || fail "no icon"
# shared-mime-info's trigger puts the type into the database that file managers read.
grep -qx 'text/x-wirewright-patch:\*\.wrp' <(cut -d: -f2- /usr/share/mime/globs2) ||
  fail "the MIME database does not know *.wrp"
[ -f /usr/share/mime/text/x-wirewright-patch.xml ] || fail "the MIME database has no entry for the patch type"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net /usr/share/metainfo/org.wirewright.Wirewright.metainfo.xml >/dev/null ||
    fail "the metainfo does not validate"
fi
if grep -q '^/usr/lib/lv2/[^/]*\.lv2/manifest\.ttl$' "$work/files.txt"; then
  if command -v lv2ls >/dev/null; then
    lv2ls | grep -qi wirewright || fail "lv2ls does not find the plugin"
    # The MIDI-played examples are its presets.
    if command -v lv2info >/dev/null; then
      # Read whole first: grep -q stops at the first match, and lv2info, still writing,
      # would die of the closed pipe and fail the pipeline.
      info=$(lv2info "$(lv2ls | grep -i wirewright | head -n1)")
      grep -q 'Acid bass' <<<"$info" || fail "lv2info lists no presets"
    fi
  else
    fail "the package has an LV2 bundle but lv2ls (Debian lilv-utils) is not installed"
  fi
fi

apt remove wirewright >/dev/null
removed=1
status=$(dpkg-query -W -f='${Status}' wirewright 2>/dev/null || true)
case "$status" in
  "" | *not-installed) ;;
  *) fail "dpkg still knows wirewright: $status" ;;
esac
while read -r path; do
  [ -d "$path" ] && continue
  [ -e "$path" ] && fail "left behind: $path"
done <"$work/files.txt"
snapshot >"$work/after.txt"
# New paths that no package owns: what the package or its triggers left.
comm -13 "$work/before.txt" "$work/after.txt" | while read -r path; do
  case "$path" in
    /usr/share/applications/mimeinfo.cache | /usr/share/icons/*/icon-theme.cache) continue ;;
  esac
  dpkg -S "$path" >/dev/null 2>&1 || echo "$path"
done >"$work/new.txt"
[ -s "$work/new.txt" ] && fail "left behind: $(tr '\n' ' ' <"$work/new.txt")"
# The caches the triggers rebuilt no longer name the package.
leftInCaches=$(grep -l -s -e wirewright -e x-wirewright-patch /usr/share/applications/mimeinfo.cache \
  /usr/share/mime/globs2 /usr/share/mime/types /usr/share/icons/hicolor/icon-theme.cache || true)
[ -z "$leftInCaches" ] || fail "still named in $leftInCaches"
[ "$failed" = 0 ] && echo "package: installed, checked and removed $(basename "$deb")"
exit $failed
