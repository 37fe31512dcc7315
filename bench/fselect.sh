#!/bin/sh
# The file selector on a directory of 100 000 entries, beside `ls -f | wc -l` on the same
# directory: opening it (reading, looking up and sorting every entry, the first page drawn), and
# the cost of one keystroke of matching, as wall time per run; the peak memory against a
# directory of 10 entries gives the cost of one entry.
#   sh bench/fselect.sh [path/to/kestro] [runs]
set -e
k=${1:-build/kestro}
runs=${2:-20}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# 1 000 directories and 99 000 files with names of 16 characters, and a small directory.
mkdir "$tmp/big" "$tmp/small"
(cd "$tmp/big" && seq -f 'directory-%06g' 1 1000 | xargs mkdir && seq -f 'file-entry-%06g' 1 99000 | xargs touch)
(cd "$tmp/small" && seq -f 'file-entry-%06g' 1 10 | xargs touch)
# Enter alone; and 50 letters typed into the path before Enter, each one matched against every
# name of both lists.
printf '\r' >"$tmp/enter"
printf 'fileentryxfileentryxfileentryxfileentryxfileentryx\r' >"$tmp/typed"

wall() {
    start=$(date +%s%N)
    i=0
    while [ $i -lt "$runs" ]; do "$@" >/dev/null 2>&1 || true; i=$((i + 1)); done
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" -v n="$runs" 'BEGIN { printf "%.3f", (b - a) / n / 1000000 }'
}
peak() {
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1
}
run() {
    sh -c 'exec "$0" --fselect "$1" 0 0 <"$2" 2>/dev/null' "$k" "$1" "$2"
}

TERM=xterm
export TERM
entries=$(ls -f "$tmp/big" | wc -l)
ls_ms=$(wall sh -c 'ls -f "$0" | wc -l' "$tmp/big")
open_ms=$(wall run "$tmp/big/" "$tmp/enter")
typed_ms=$(wall run "$tmp/big/" "$tmp/typed")
small_ms=$(wall run "$tmp/small/" "$tmp/enter")
big_kb=$(peak sh -c 'exec "$0" --fselect "$1" 0 0 <"$2" 2>/dev/null' "$k" "$tmp/big/" "$tmp/enter")
small_kb=$(peak sh -c 'exec "$0" --fselect "$1" 0 0 <"$2" 2>/dev/null' "$k" "$tmp/small/" "$tmp/enter")

printf '%-44s %9s ms/run\n' "ls -f | wc -l ($entries entries)" "$ls_ms"
printf '%-44s %9s ms/run\n' "--fselect on 10 entries, Enter" "$small_ms"
printf '%-44s %9s ms/run\n' "--fselect on $entries entries, Enter" "$open_ms"
printf '%-44s %9s ms/run\n' "--fselect on $entries entries, 50 keys, Enter" "$typed_ms"
awk -v a="$open_ms" -v b="$typed_ms" 'BEGIN { printf "%-44s %9.3f ms\n", "one keystroke of matching", (b - a) / 50 }'
printf '%-44s %9s KB peak\n' "--fselect on 10 entries" "$small_kb"
printf '%-44s %9s KB peak\n' "--fselect on $entries entries" "$big_kb"
awk -v a="$small_kb" -v b="$big_kb" -v n="$entries" 'BEGIN { printf "%-44s %9.1f bytes\n", "memory per entry", (b - a) * 1024 / (n - 10) }'
