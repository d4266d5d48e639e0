#!/usr/bin/env bash
# The web edition is reproducible: built again from a copy of the checkout in another folder, every
# file of its site (the program, its loader and data, the page and their compressed copies) is the
# same bytes as in the fixture's build (build-web/).
set -euo pipefail
root="$1"
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
copy="$(mktemp -d /tmp/lumano-web-copy-XXXXXX)"
trap 'rm -rf "$copy"' EXIT
# The checkout's files (the committed ones and any new ones not ignored), not its build folders.
if git -C "$root" rev-parse --git-dir > /dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    tar -cf - --no-recursion --null -T - 2>/dev/null) | tar -xf - -C "$copy"
else
  cp -r "$root/." "$copy/"
fi
emcmake cmake -S "$copy/web" -B "$copy/tree" -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DLUMANO_WEB_SITE="$copy/site" > "$copy/configure.log" 2>&1 || { cat "$copy/configure.log"; exit 1; }
cmake --build "$copy/tree" -j4 > "$copy/build.log" 2>&1 || { cat "$copy/build.log"; exit 1; }
# The terminal as the checkout's lock file fetched it, then the page around the program.
ln -s "$root/web/node_modules" "$copy/web/node_modules"
python3 "$copy/web/site.py" "$copy/site" "$copy/web" "$copy/packaging" > /dev/null
status=0
files="$(cd "$root/build-web" && find . -type f | sort)"
if [ "$files" != "$(cd "$copy/site" && find . -type f | sort)" ]; then
  echo "the site's files differ between $root/build-web and a build in $copy"
  status=1
fi
for file in $files; do
  if ! cmp -s "$root/build-web/$file" "$copy/site/$file"; then
    echo "$file differs between $root/build-web and a build in $copy:"
    cmp "$root/build-web/$file" "$copy/site/$file" || true
    status=1
  fi
done
[ $status -eq 0 ] && echo "$(echo "$files" | wc -l) files of the site: the same bytes from another folder"
exit $status
