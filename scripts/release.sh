#!/bin/sh
# `make release`: the editions a player downloads, into dist/ —
#   vantor_VERSION_amd64.deb             the Debian package (as `make deb` builds it)
#   vantor-VERSION-windows-x86_64.zip    vantor.exe, README.txt, examples\
#   vantor-VERSION-web.zip               the static site, for any web host
#   vantor.html                          the page in one file, where `make web` makes one
#   SHA256SUMS
# Each built afresh in build-release/, optimised and without the tests. The same commit
# gives the same bytes wherever it is built: every time in them is the commit's
# (SOURCE_DATE_EPOCH), no build path goes into a binary, and the archives have their
# entries in a fixed order with fixed permissions. scripts/release_check.sh proves it.
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
out=${RELEASE_DIST:-dist}
work=${RELEASE_BUILD:-build-release}

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || {
    echo "release.sh: not a git checkout: set SOURCE_DATE_EPOCH to the release's time" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "release.sh: note: the work tree has changes not committed; this release is not the commit's" >&2
fi
version=$(sed -n 's/^project(vantor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release.sh: no version in CMakeLists.txt" >&2; exit 1; }

sh scripts/install-deps.sh deb windows web
rm -rf "$work" "$out"
mkdir -p "$work" "$out"

# The Debian package, with Debian's own flags; its make-samples also writes the Windows
# zip's examples.
make --no-print-directory deb DEB_BUILD="$work/deb" JOBS="$jobs"
mv vantor_"$version"_*.deb "$out/"

cmake -S . -B "$work/windows" -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DVANTOR_TESTS=OFF \
  -DVANTOR_HOST_MAKE_SAMPLES="$(pwd)/$work/deb/make-samples" -DVANTOR_DIST_DIR="$(pwd)/$out"
cmake --build "$work/windows" -j "$jobs" --target windows_zip

make --no-print-directory web WEB_BUILD="$work/web" WEB_DIST="$work/web-site" JOBS="$jobs"
python3 cmake/deterministic_zip.py "$work/web-site" "$out/vantor-$version-web.zip"
# The one-file page, wherever this tree's `make web` puts it.
page=""
for candidate in "$out/vantor.html" "$work/vantor.html" "$work/web-site/vantor.html" dist/vantor.html; do
  if [ -f "$candidate" ]; then page=$candidate; break; fi
done
if [ -n "$page" ]; then
  [ "$page" = "$out/vantor.html" ] || cp "$page" "$out/vantor.html"
else
  echo "release.sh: this tree's make web makes no vantor.html: released without the one-file page" >&2
fi

(cd "$out" && ls | grep -v '^SHA256SUMS$' | grep -v '^web$' | LC_ALL=C sort | xargs sha256sum > SHA256SUMS)
echo "release $version ($(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%dT%H:%M:%SZ)) in $out/:"
cat "$out/SHA256SUMS"
