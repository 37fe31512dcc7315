#!/bin/sh
# The edit box on a large file, as whole runs: a 10 MB file of 200 000 lines opened, End pressed
# and OK returning the whole text; then the same with the file paged down to its last line
# first. Wall time per run and peak memory; the returned text is checked against the file.
#   sh bench/editbox.sh [path/to/kestro] [runs]
set -e
k=${1:-build/kestro}
runs=${2:-5}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

awk 'BEGIN { for (i = 0; i < 200000; i++) printf "Line %012d of ordinary text for the edit box.\n", i }' >"$tmp/text"
# The keys come from a file in place of the keyboard: End, Tab to OK and Enter; the second file
# first has enough Page Down keys to reach the last line on a 24-line screen.
printf '\033OF\t\r' >"$tmp/end"
awk 'BEGIN { for (i = 0; i < 20000; i++) printf "\033[6~"; printf "\033OF\t\r" }' >"$tmp/paged"

run() {
    TERM=xterm "$k" --editbox "$tmp/text" 0 0 <"$1" >/dev/null 2>"$tmp/result"
}

measure() {
    label=$1
    run "$2"
    cmp -s "$tmp/text" "$tmp/result" || { echo "$label: the text came back changed" >&2; exit 1; }
    start=$(date +%s%N)
    i=0
    while [ $i -lt "$runs" ]; do run "$2"; i=$((i + 1)); done
    end=$(date +%s%N)
    rss=$(TERM=xterm /usr/bin/time -o "$tmp/rss" -f %M "$k" --editbox "$tmp/text" 0 0 <"$2" >/dev/null 2>&1 && cat "$tmp/rss")
    printf '%-48s %8.1f ms/run  %7s KB peak\n' "$label" \
        "$(awk -v a="$start" -v b="$end" -v n="$runs" 'BEGIN { print (b - a) / n / 1000000 }')" "$rss"
}

echo "file: $(($(wc -c <"$tmp/text") / 1024)) KB, $(wc -l <"$tmp/text") lines"
measure "10 MB edit box: open, End, OK" "$tmp/end"
measure "10 MB edit box: open, 20000 x Page Down, End, OK" "$tmp/paged"
