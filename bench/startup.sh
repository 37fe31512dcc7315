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
# The other list widgets at the same size: a check list toggled at its end, a tree view of three
# levels, and a build list with every item moved across. Space and Enter come from the file too.
awk 'BEGIN { printf "--checklist \"Pick some\" 0 0 0"; for (i = 1; i <= 100000; i++) printf " tag%d \"Item number %d\" off", i, i; print "" }' >"$tmp/checklist"
awk 'BEGIN { printf "--treeview \"Pick one\" 0 0 0"; for (i = 1; i <= 100000; i++) printf " tag%d \"Item number %d\" off %d", i, i, i % 3; print "" }' >"$tmp/treeview"
awk 'BEGIN { printf "--buildlist \"Pick some\" 0 0 0"; for (i = 1; i <= 100000; i++) printf " tag%d \"Item number %d\" off", i, i; print "" }' >"$tmp/buildlist"
printf '\033OF \r' >"$tmp/toggle"
printf '\033OF\r' >"$tmp/end"
(
    TERM=xterm
    export TERM
    measure "100000-item check list, End, Space" sh -c 'exec "$0" --file "$1" <"$2" 2>/dev/null' "$k" "$tmp/checklist" "$tmp/toggle"
    measure "100000-item tree view, End, Enter" sh -c 'exec "$0" --file "$1" <"$2" 2>/dev/null' "$k" "$tmp/treeview" "$tmp/end"
    measure "100000-item build list, End, Space" sh -c 'exec "$0" --file "$1" <"$2" 2>/dev/null' "$k" "$tmp/buildlist" "$tmp/toggle"
)
# The text viewer on a 50 MB file: End, Home and Enter from the file. Sized by the caller it reads
# the first and last blocks only; auto-sized it first reads the whole file for its longest line.
awk 'BEGIN { for (i = 0; i < 800000; i++) printf "Line %012d of ordinary text, written for the viewer bench.\n", i }' >"$tmp/text"
printf '\033OF\033OH\r' >"$tmp/viewkeys"
(
    TERM=xterm
    export TERM
    measure "50 MB text file 20x70, End, Home" sh -c 'exec "$0" --textbox "$1" 20 70 <"$2" 2>/dev/null' "$k" "$tmp/text" "$tmp/viewkeys"
    measure "50 MB text file auto-sized" sh -c 'exec "$0" --textbox "$1" 0 0 <"$2" 2>/dev/null' "$k" "$tmp/text" "$tmp/viewkeys"
)
