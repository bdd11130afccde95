#!/usr/bin/env bash
# Builds the Debian package wirewright_VERSION_ARCH.deb in build-package/ with Debian's
# own compiler and linker flags (dpkg-buildflags: hardening, reproducible paths), its
# dependencies computed from the binaries (dpkg-shlibdeps), and checks it with lintian:
# an error fails, warnings are printed. Prints the package's path last.
# Install it with: apt-get install ./build-package/wirewright_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build-package"
# ccache finds objects compiled in another checkout of the same sources.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR=true
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cd "$root"
eval "$(dpkg-buildflags --export=sh)"
# CMake reads CXXFLAGS and LDFLAGS from the environment, not CPPFLAGS.
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
rm -f "$dir"/wirewright_*.deb
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DWW_BUILD_TESTS=OFF -DWW_BUILD_BENCH=OFF -DWW_BUILD_FUZZ=OFF >/dev/null
ninja -C "$dir"
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/wirewright_*.deb)
if command -v lintian >/dev/null; then
  echo "package: lintian $(basename "$deb")"
  # lintian's exit code counts warnings too; only errors fail the package.
  report=$(lintian --info --allow-root "$deb" 2>&1 || true)
  [ -z "$report" ] || echo "$report"
  if grep -q '^E:' <<<"$report"; then
    echo "package: lintian found errors" >&2
    exit 1
  fi
else
  echo "package: lintian is not installed (Debian lintian); the package was not checked" >&2
fi
echo "$deb"
