#!/bin/sh
# Makes the generated Sokoban levels again from the options the README's level table gives and
# compares them with the shipped files, with the time each took. By hand: minutes each for the
# refined ones.
#   bench/sokoban_remake.sh [BUILD_DIR] [LEVEL...]   # every level the table gives options for
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
[ $# -gt 0 ] && shift
levels=${*:-$(sed -n 's/^| \([0-9]*\) | .*| `--[^`]*` |$/\1/p' "$root/README.md")}
status=0
for n in $levels; do
  options=$(sed -n "s/^| $n | .*| \`\(--[^\`]*\)\` |\$/\1/p" "$root/README.md")
  [ -n "$options" ] || { echo "level $n: no options in the README's table"; status=1; continue; }
  start=$(date +%s)
  # shellcheck disable=SC2086
  if "$build/lumano-generate" $options 2>/dev/null | cmp -s - "$root/data/sokoban/lvl$n.txt"; then
    echo "level $n: the same, $(($(date +%s) - start)) s"
  else
    echo "level $n: DIFFERENT, $(($(date +%s) - start)) s"
    status=1
  fi
done
exit $status
