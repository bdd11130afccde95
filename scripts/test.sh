#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test:
#   1. the normal build and all its tests (ctest);
#   2. the core and the windows again under AddressSanitizer and
#      UndefinedBehaviorSanitizer;
#   3. the threaded audio tests and whole runs of the desktop program under
#      ThreadSanitizer;
#   4. the readers' fuzz targets (patch text, MIDI file): each corpus replayed, then a
#      bounded run;
#   5. the Debian package: built, checked with lintian, installed with apt-get, tried and
#      removed (as root only, since it changes the system: CI runs it).
# Any failure, sanitizer report included, fails the run.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh" || exit 1
# ccache finds objects compiled in another checkout of the same sources.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true

jobs=$(nproc)
summary=()
failed=0
passedSuites=0
failedSuites=0
suite() {  # suite NAME COMMAND...
  local name=$1
  shift
  local start=$SECONDS
  echo "=== $name"
  if "$@"; then
    summary+=("$name: ok ($((SECONDS - start)) s)")
    passedSuites=$((passedSuites + 1))
  else
    summary+=("$name: FAILED ($((SECONDS - start)) s)")
    failedSuites=$((failedSuites + 1))
    failed=1
  fi
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

normal() {
  scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
    ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
}
asan() {
  scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug "-DWW_SANITIZE=address;undefined" \
    -DWW_BUILD_BENCH=OFF &&
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900 -LE 'e2e'
}
tsan() {
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWW_SANITIZE=thread \
    -DWW_BUILD_BENCH=OFF >/dev/null &&
    ninja -C build-tsan test_audio_threaded test_app $(ninja -C build-tsan -t targets all | grep -o '^test_lv2:' | tr -d :) &&
    ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 900 -L threaded &&
    # The whole program: its windows on the UI thread while the audio thread plays.
    QT_QPA_PLATFORM=offscreen build-tsan/tests/test_app --gtest_filter='Program.*' --gtest_brief=1
}

# The MIDI file reader fuzzes for half the patch reader's time.
fuzzing() {
  scripts/fuzz.sh && WW_FUZZ_SECONDS=$((${WW_FUZZ_SECONDS:-60} / 2)) scripts/fuzz.sh midi
}

package() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing the package needs root"
    return 0
  fi
  scripts/package.sh && bash tests/e2e/package_install.sh build-package/wirewright_*.deb "$root"
}

suite "tests" normal
suite "asan+ubsan core tests" asan
if [ -d tests/audio ] && grep -rqs threaded tests/audio/CMakeLists.txt; then
  suite "tsan threaded tests" tsan
fi
if [ -x scripts/fuzz.sh ]; then
  suite "reader fuzzing" fuzzing
fi
suite "package" package

echo
echo "=== summary"
printf '%s\n' "${summary[@]}"
echo "suites: $passedSuites passed, $failedSuites failed"
exit $failed
