#!/bin/sh
# Runs the Windows build's tests under Wine: wine_tests.sh BUILD_DIR JUNIT_FILE [ctest args]
# One Wine server is kept for the whole run (each program would otherwise wait some
# seconds for its own to go), its prefix inside the build folder, with no window system
# and no Mono or Gecko installer. Wine's services are started before ctest, with nothing
# of ctest's, so that none of them holds ctest's output open and makes it wait.
set -eu
build=$(cd "$1" && pwd)
junit=$2
shift 2
export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
# A server left from an earlier run of this build's prefix goes first.
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
status=0
ctest --test-dir "$build" --output-on-failure -L windows --output-junit "$junit" "$@" || status=1
wineserver -k || true
exit $status
