#!/bin/sh
# Whole runs of the program: start-up cost and large inputs, as wall time per run and peak memory.
#   sh bench/startup.sh [path/to/kestro] [runs]
set -e
k=${1:-build/kestro}
runs=${2:-200}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A 120 KB prompt (near the limit of one argument) and an argument file of 100 000 words.
awk 'BEGIN { for (i = 0; i < 3000; i++) printf "lorem ipsum dolor sit amet, consectetur "; }' >"$tmp/prompt"
awk 'BEGIN { for (i = 0; i < 50000; i++) printf "--title \"two words\"\n"; }' >"$tmp/args"

measure() {
    label=$1; shift
    start=$(date +%s%N)
    i=0
    while [ $i -lt "$runs" ]; do "$@" >/dev/null 2>&1 || true; i=$((i + 1)); done
    end=$(date +%s%N)
    rss=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1)
    printf '%-34s %8.3f ms/run  %7s KB peak\n' "$label" "$(awk -v a="$start" -v b="$end" -v n="$runs" 'BEGIN { print (b - a) / n / 1000000 }')" "$rss"
}

measure "--version" "$k" --version
measure "--print-version (full parse)" "$k" --title x --print-version
measure "--print-text-size, 120 KB prompt" "$k" --print-text-size "$(cat "$tmp/prompt")" 0 0
measure "--file with 100000 words" "$k" --file "$tmp/args" --print-version
# The whole session: terminal set-up, configuration, colours, one box drawn and the terminal
# restored. Standard output is not the result stream here, so curses draws onto it.
(
    TERM=xterm
    export TERM
    measure "start-up to a drawn info box" "$k" --infobox "Working, please wait..." 0 0
)
# A menu of 100 000 items, from start-up through the first page to the last item chosen: End and
# Enter come from a file in place of the keyboard, so only the visible pages are ever drawn.
awk 'BEGIN { printf "--menu \"Pick one\" 0 0 0"; for (i = 1; i <= 100000; i++) printf " tag%d \"Item number %d\"", i, i; print "" }' >"$tmp/menu"
printf '\033OF\r' >"$tmp/keys"
(
    TERM=xterm
    export TERM
    measure "100000-item menu, End, Enter" sh -c 'exec "$0" --file "$1" <"$2" 2>/dev/null' "$k" "$tmp/menu" "$tmp/keys"
)
