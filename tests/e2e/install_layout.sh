#!/usr/bin/env bash
# What `cmake --install` puts in place, checked in a staging folder: both programs, their
# man pages, the menu entry, the file type, the icons, the metainfo, the package's
# documents, the factory library of patches and the LV2 bundle with its presets. Then the pages against the programs: every option that a program's --help
# names (each subcommand's included) is described in its man page, and man finds nothing
# to warn about; the metainfo and the menu entry pass their validators.
# Usage: install_layout.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$work/root/usr"
for file in bin/wirewright bin/wirewright-cli \
  share/man/man1/wirewright.1.gz share/man/man1/wirewright-cli.1.gz \
  share/applications/wirewright.desktop share/mime/packages/wirewright.xml \
  share/icons/hicolor/48x48/apps/wirewright.png share/icons/hicolor/256x256/apps/wirewright.png \
  share/metainfo/org.wirewright.Wirewright.metainfo.xml \
  share/doc/wirewright/copyright share/doc/wirewright/changelog.gz; do
  [ -f "$usr/$file" ] || fail "cmake --install does not install $file"
done
# The factory library: every patch of the source tree, in its group's folder.
(cd "$source/patches" && find . -name '*.wrp') | sort >"$work/patches.txt"
[ "$(wc -l <"$work/patches.txt")" -ge 24 ] || fail "fewer patches than the library has"
(cd "$usr/share/wirewright/patches" 2>/dev/null && find . -name '*.wrp') | sort | diff "$work/patches.txt" - >/dev/null ||
  fail "cmake --install does not install the patches to share/wirewright/patches"
# The LV2 bundle, where Debian's hosts look (/usr/lib/lv2, whatever the multiarch folder),
# with nothing but lv2_descriptor exported, found by lilv and valid.
if [ -d "$build/lv2/wirewright.lv2" ]; then
  bundle="$usr/lib/lv2/wirewright.lv2"
  for file in manifest.ttl wirewright.ttl presets.ttl wirewright.so wirewright_ui.so; do
    [ -f "$bundle/$file" ] || fail "cmake --install does not install lib/lv2/wirewright.lv2/$file"
  done
  exported=$(nm -D --defined-only "$bundle/wirewright.so" | awk '{print $3}')
  [ "$exported" = lv2_descriptor ] || fail "the plugin exports more than lv2_descriptor: $exported"
  if ldd "$bundle/wirewright.so" | grep -qiE 'libQt|librtaudio|libjack'; then
    fail "the plugin links Qt or a sound device library"
  fi
  if ldd "$bundle/wirewright_ui.so" | grep -qiE 'libQt|librtaudio|libjack'; then
    fail "the plugin's UI links Qt or a sound device library"
  fi
  # The UI starts the program it finds from the bundle: PREFIX/bin/wirewright.
  [ -x "$bundle/../../../bin/wirewright" ] || [ ! -x "$usr/bin/wirewright" ] ||
    fail "the program is not where the plugin's UI looks for it"
  if command -v lv2ls >/dev/null; then
    LV2_PATH="$usr/lib/lv2" lv2ls | grep -qx 'urn:wirewright:lv2:instrument' ||
      fail "lv2ls does not find the installed plugin"
  fi
  if command -v lv2_validate >/dev/null; then
    report=$(lv2_validate "$bundle/manifest.ttl" "$bundle/wirewright.ttl" "$bundle/presets.ttl" 2>&1)
    grep -q 'Found 0 errors' <<<"$report" || fail "lv2_validate: $report"
  fi
fi
grep -q '^Exec=wirewright --desktop %f$' "$usr/share/applications/wirewright.desktop" || fail "the menu entry's Exec"
grep -q 'MimeType=text/x-wirewright-patch;' "$usr/share/applications/wirewright.desktop" || fail "the menu entry's MimeType"
grep -q 'glob pattern="\*.wrp"' "$usr/share/mime/packages/wirewright.xml" || fail "the file type's glob"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
for program in wirewright wirewright-cli; do
  [ "$("$usr/bin/$program" --version)" = "$program $version" ] || fail "$program --version is not $version"
done
grep -q "<release version=\"$version\"" "$usr/share/metainfo/org.wirewright.Wirewright.metainfo.xml" ||
  fail "the metainfo's release is not $version"

# checkOptions PAGE HELP_COMMAND...: the options in the help text, each in the page.
checkOptions() {
  local page=$1
  shift
  local options
  options=$("$@" | grep -o -- '--[a-z][a-z-]*' | sort -u)
  [ -n "$options" ] || fail "no options in the help of $*"
  for option in $options; do
    grep -qF -- "*$option*" "$page" || fail "$(basename "$page") does not describe $option ($*)"
  done
}
checkOptions "$source/docs/wirewright.1.scd" "$usr/bin/wirewright" --help
checkOptions "$source/docs/wirewright-cli.1.scd" "$usr/bin/wirewright-cli" --help
for command in $("$usr/bin/wirewright-cli" --help | sed -n '/^subcommands:/I,$s/^  \([a-z]\+\) .*/\1/p'); do
  grep -qF "*$command*" "$source/docs/wirewright-cli.1.scd" || fail "wirewright-cli.1 does not describe $command"
  checkOptions "$source/docs/wirewright-cli.1.scd" "$usr/bin/wirewright-cli" "$command" --help
done

if command -v man >/dev/null; then
  for page in wirewright wirewright-cli; do
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $page.1: $warnings"
  done
else
  echo "note: man is not installed (Debian man-db); the pages' markup was not checked"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$usr/share/metainfo/org.wirewright.Wirewright.metainfo.xml" >"$work/as.txt" 2>&1 ||
    fail "appstreamcli: $(cat "$work/as.txt")"
else
  echo "note: appstreamcli is not installed (Debian appstream); the metainfo was not validated"
fi
if command -v desktop-file-validate >/dev/null; then
  report=$(desktop-file-validate "$usr/share/applications/wirewright.desktop" 2>&1) ||
    fail "desktop-file-validate: $report"
else
  echo "note: desktop-file-validate is not installed (Debian desktop-file-utils)"
fi
[ "$failed" = 0 ] && echo "1 passed, 0 failed"
exit $failed
