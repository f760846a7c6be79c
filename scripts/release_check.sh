#!/bin/sh
# `make release-check`: `make release` twice, each in a fresh clone of the commit checked
# out here, the two clones in folders of different names and depths, and the two dist/
# compared byte for byte. Fails, naming the files that differ and keeping both clones
# for a look, when a build path, a time or the order of an archive got into a release.
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
commit=$(git rev-parse HEAD)
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  echo "release_check.sh: note: checking the commit $commit, not the changes beside it" >&2
top=$(mktemp -d "${TMPDIR:-/tmp}/vantor-release-check.XXXXXX")
first=$top/a
second=$top/second/clone
mkdir -p "$top/second"
started=$(date +%s)
for clone in "$first" "$second"; do
  git clone --quiet --no-local "$(pwd)" "$clone"
  git -C "$clone" checkout --quiet --detach "$commit"
  make -C "$clone" --no-print-directory release JOBS="$jobs"
done
status=0
if cmp -s "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS"; then
  echo "release-check: two releases of $commit, built in two folders, are the same bytes:"
  cat "$first/dist/SHA256SUMS"
else
  status=1
  echo "release-check: two releases of $commit differ:" >&2
  diff "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS" >&2 || true
  echo "release-check: both kept in $top" >&2
fi
echo "release-check: $(($(date +%s) - started)) s"
[ $status -ne 0 ] || rm -rf "$top"
exit $status
