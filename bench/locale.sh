#!/bin/sh
# Instructions a whole run takes in the C locale and in a UTF-8 locale: start-up to a drawn info
# box, and a menu of 100 000 items chosen with End and Enter. Counted by callgrind, so the figures
# repeat whatever else the machine is doing; each run gets a pseudo-terminal from script(1).
#   sh bench/locale.sh [path/to/kestro] [other/kestro]
# With a second binary, both are measured in the same run, for a before/after table.
set -e
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
command -v valgrind >/dev/null || { echo "valgrind is needed"; exit 1; }

awk 'BEGIN { printf "--menu\nPick\n0\n0\n0\n"; for (i = 0; i < 100000; i++) printf "t%d\nitem %d\n", i, i }' >"$tmp/menu"

count() { # label binary locale arguments...
    label=$1 bin=$2 locale=$3
    shift 3
    out="$tmp/cg.$$"
    printf '%s' "$KEYS" >"$tmp/keys"
    TERM=xterm LC_ALL=$locale script -qec "valgrind --tool=callgrind --callgrind-out-file=$out $bin $*" /dev/null \
        <"$tmp/keys" >/dev/null 2>&1 || true
    total=$(grep -m1 '^summary:' "$out" 2>/dev/null | awk '{print $2}')
    printf '%-44s %-8s %14s instructions\n' "$label" "$locale" "${total:-?}"
    rm -f "$out"
}

for bin in "${1:-build/kestro}" ${2:+"$2"}; do
    for locale in C C.UTF-8; do
        # The info box ends by itself; the menu gets End and Enter.
        KEYS=""
        count "$bin: info box" "$bin" "$locale" --infobox "Hello" 5 20
        KEYS=$(printf '\033[F\r')
        count "$bin: 100000-item menu" "$bin" "$locale" --file "$tmp/menu"
    done
done
