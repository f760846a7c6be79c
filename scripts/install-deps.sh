#!/bin/sh
# Installs the Debian packages a group of work needs, when any is missing.
# Quiet and quick when everything is there already.
#   install-deps.sh build   the editor alone (`make run`, `cmake -DVANTOR_TESTS=OFF`)
#   install-deps.sh test    the tests as well: the clang sanitizer build, GoogleTest, tmux,
#                           git (the recipe for keeping a roster in git is tried for real)
#                           (llvm brings llvm-symbolizer, without which the leak checker
#                           cannot name, and so cannot pass over, the one leak it is told to);
#                           the terminfo entries of the terminals whose bytes are checked;
#                           xterm under Xvfb, with a font, xdotool for its keys and
#                           ImageMagick's import, for
#                           the colours as a real terminal shows them
#   install-deps.sh deb     the Debian package (`make deb`) and its check
#   install-deps.sh web     the browser edition (`make web`): emscripten; node and npm must
#                           be there already (the page's own packages come from npm through
#                           web/package-lock.json)
#   install-deps.sh web-test its browser tests (`make web-test`, part of `make test`) and
#                           `make web-bench`: Debian's Chromium, tmux for the native binary
#                           beside it, Xvfb and xdotool for the tests that need a real
#                           window (the browser's own zoom)
#   install-deps.sh web-firefox Debian's Firefox ESR, to try the page's files route in a
#                           browser without folder access (web/tests/firefox_check.js)
#   install-deps.sh windows vantor.exe cross-built (`make windows`) and tested under Wine:
#                           MinGW-w64 with posix threads, GoogleTest's sources, Wine, tmux,
#                           icoutils (the test that reads the program's icon and version)
# Without an argument: build and test.
set -eu
build="make g++ cmake ninja-build libncurses-dev nlohmann-json3-dev"
test="clang libclang-rt-dev llvm lld libgtest-dev tmux python3 groff-base git
  ncurses-term kitty-terminfo foot-terminfo xterm kitty libgl1-mesa-dri xvfb xdotool fonts-dejavu-core imagemagick"
deb="dpkg-dev file lintian"
web="emscripten"
web_test="chromium tmux xvfb xdotool"
web_firefox="firefox-esr xvfb"
windows="g++-mingw-w64-x86-64-posix googletest wine wine64 tmux python3 icoutils"

[ $# -eq 0 ] && set -- build test
packages=""
for group in "$@"; do
  case "$group" in
    build) packages="$packages $build" ;;
    test) packages="$packages $build $test" ;;
    deb) packages="$packages $build $deb" ;;
    web | web-test | web-firefox)
      packages="$packages $web"
      [ "$group" = web-test ] && packages="$packages $web_test"
      [ "$group" = web-firefox ] && packages="$packages $web_firefox"
      for tool in node npm; do
        command -v $tool >/dev/null 2>&1 || {
          echo "install-deps.sh web: $tool is missing (Node.js 18 or newer, with npm)" >&2
          exit 1
        }
      done ;;
    windows) packages="$packages $build $windows" ;;
    *) echo "usage: install-deps.sh [build | test | deb | web | web-test | web-firefox | windows]..." >&2; exit 2 ;;
  esac
done

missing=""
for p in $packages; do
  case " $missing " in *" $p "*) continue ;; esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing Debian packages:$missing" >&2
  echo "install them with: sudo apt-get install$missing" >&2
  exit 1
fi
echo "installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends $missing
