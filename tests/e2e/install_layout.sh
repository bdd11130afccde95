#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs is there.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/wirewright share/applications/wirewright.desktop share/mime/packages/wirewright.xml \
         share/icons/hicolor/48x48/apps/wirewright.png share/icons/hicolor/256x256/apps/wirewright.png; do
  [ -e "$prefix/$f" ] || { echo "FAIL: $f was not installed"; exit 1; }
done
grep -q '^Exec=wirewright --desktop %f$' "$prefix/share/applications/wirewright.desktop"
grep -q 'MimeType=text/x-wirewright-patch;' "$prefix/share/applications/wirewright.desktop"
grep -q 'glob pattern="\*.wrp"' "$prefix/share/mime/packages/wirewright.xml"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/wirewright.desktop"
fi
"$prefix/bin/wirewright" --version | grep -q '^wirewright '
echo "1 passed, 0 failed"
