#!/bin/sh
# The text viewer on a large file against the tools that do the same job, in one run and on the
# same file (kept in the page cache by reading it once first), each in a 24 x 80 pseudo-terminal:
#   End:    kestro --textbox FILE 0 0, End once the first page is drawn, then Enter; against
#           less -n +G FILE and q once its last page is drawn.
#   search: kestro's "/" from the first page for a text that is not in the file, and for one that
#           is only on its last line, and "?" from the last page for the text that is not there;
#           against grep -c for the same text over the file.
# Prints the median CPU time (user + system) and peak memory of each, and the ratios; with
# valgrind installed also the instruction counts of the End runs (SEARCH_CALLGRIND=1 counts the
# searches too, which takes minutes).
#   sh bench/textbox_limit.sh [MiB]   (file size, default 1024)
#   BUILD_DIR  build directory holding the kestro binary (default: build)
#   KESTRO     the kestro binary itself, to measure another build (default: BUILD_DIR/kestro)
#   RUNS       runs per figure (default: 5)
#   PAIRS      End runs of kestro and less, taken in turn (default: 41). A run takes a few
#              milliseconds of CPU, and the machine's pace drifts from second to second by more
#              than the difference asked about, so the ratio is the median of the ratios of
#              neighbouring runs rather than a ratio of medians taken apart.
set -e
cd "$(dirname "$0")/.."
mib=${1:-1024}
build=${BUILD_DIR:-build}
runs=${RUNS:-5}
pairs=${PAIRS:-41}
kestro=${KESTRO:-$PWD/$build/kestro}
[ -x "$kestro" ] || { echo "no $kestro: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

c++ -O2 -std=c++20 bench/textbox_driver.cpp -lutil -o "$work/driver"
drive() { "$work/driver" "$@"; }

# Lines of 0 to 150 bytes, some with tabs, from a 1 MiB piece repeated to the size asked for,
# between a first and a last line that no other line resembles.
file="$work/text"
awk 'BEGIN {
    srand(19)
    words = "alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike"
    n = split(words, w, " ")
    for (size = 0; size < 1048576;) {
        len = int(rand() * rand() * 151)
        line = ""
        while (length(line) < len) line = line (rand() < 0.05 ? "\t" : " ") w[int(rand() * n) + 1]
        line = substr(line, 2, len)
        print line
        size += length(line) + 1
    }
}' >"$work/piece"
echo "The first line of the viewer bench file." >"$file"
k=0
while [ "$k" -lt "$mib" ]; do cat "$work/piece"; k=$((k + 1)); done >>"$file"
echo "The very last line of the file, ZqjxwvEND." >>"$file"
bytes=$(wc -c <"$file")
cat "$file" >/dev/null

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs "$@" RUNS times; prints the medians of CPU seconds and peak KB. The driver prints
# "user system KB status" for its program; grep is timed by /usr/bin/time.
measure() {
    : >"$work/cpu"
    : >"$work/rss"
    r=0
    while [ "$r" -lt "$runs" ]; do
        "$@" >"$work/one"
        read -r user sys rss status <"$work/one"
        awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.6f\n", u + s }' >>"$work/cpu"
        echo "$rss" >>"$work/rss"
        r=$((r + 1))
    done
    echo "$(median <"$work/cpu") $(median <"$work/rss") $status"
}

first='w:first line of the viewer bench'
last='w:very last line'
end_kestro() { drive "$first" 's:\eOF' "$last" 's:\r' -- "$@" "$kestro" --textbox "$file" 0 0; }
end_less() { drive "$last" 's:q' -- "$@" less -n +G "$file"; }
# "/", the text, Enter; not found is a beep, found redraws from the last line.
search_kestro() {
    text=$1
    found=$2
    shift 2
    drive "$first" 's:/' 'w:Search' "s:$text\\r" "$found" 's:\r' -- "$@" \
        "$kestro" --textbox "$file" 0 0
}
# From the last page, "?", the text, Enter: a backward search over the whole file.
search_back_kestro() {
    text=$1
    shift
    drive "$first" 's:\eOF' "$last" 's:?' 'w:Search' "s:$text\\r" 'w:\a' 's:\r' -- "$@" \
        "$kestro" --textbox "$file" 0 0
}
grep_count() {
    # grep's status tells whether the text was found, which is no failure here.
    /usr/bin/time -f '%U %S %M 0' -o "$work/time" grep -c "$1" "$file" >/dev/null || true
    tail -n 1 "$work/time"
}

printf 'file: %s bytes, %s lines; %s runs each, medians\n\n' "$bytes" "$(wc -l <"$file")" "$runs"
printf '%-44s %9s %9s %8s\n' job "CPU s" "peak KB" ratio

report() { # label, figures of the job, figures of what it is measured against
    echo "$2" >"$work/a"
    echo "$3" >"$work/b"
    read -r cpu rss status <"$work/a"
    read -r base base_rss base_status <"$work/b"
    [ "$status" = 0 ] || echo "warning: $1 exited with $status" >&2
    awk -v l="$1" -v c="$cpu" -v r="$rss" -v b="$base" 'BEGIN {
        printf "%-44s %9.4f %9d %7.2fx\n", l, c, r, (b > 0 ? c / b : 0) }'
}

# End: kestro and less in turn; prints the medians of each one's CPU seconds and peak KB, and the
# median of the ratios of each pair.
: >"$work/pairs"
p=0
while [ "$p" -lt "$pairs" ]; do
    end_kestro >"$work/k"
    end_less >"$work/l"
    read -r ku ks krss kstatus <"$work/k"
    read -r lu ls lrss lstatus <"$work/l"
    [ "$kstatus" = 0 ] || echo "warning: kestro's End run exited with $kstatus" >&2
    echo "$ku $ks $krss $lu $ls $lrss" >>"$work/pairs"
    p=$((p + 1))
done
column() { awk -v f="$1" '{ print $f }' "$work/pairs" | median; }
awk '{ print $1 + $2 }' "$work/pairs" | median >"$work/kcpu"
awk '{ print $4 + $5 }' "$work/pairs" | median >"$work/lcpu"
ratio=$(awk '{ l = $4 + $5; if (l > 0) print ($1 + $2) / l }' "$work/pairs" | median)
awk -v k="$(cat "$work/kcpu")" -v kr="$(column 3)" -v l="$(cat "$work/lcpu")" -v lr="$(column 6)" \
    -v r="$ratio" -v n="$pairs" 'BEGIN {
    printf "%-44s %9.4f %9d %7.2fx  (median of %d pairs)\n", "kestro --textbox, End, Enter", k, kr, r, n
    printf "%-44s %9.4f %9d %7.2fx\n", "less -n +G, q", l, lr, 1 }'

absent=xQzvjWk
grep_absent=$(measure grep_count "$absent")
report "kestro / not found ($absent)" "$(measure search_kestro "$absent" 'w:\a')" "$grep_absent"
report "kestro ? not found, from the end" "$(measure search_back_kestro "$absent")" "$grep_absent"
report "grep -c $absent" "$grep_absent" "$grep_absent"
grep_last=$(measure grep_count ZqjxwvEND)
report "kestro / found on the last line" "$(measure search_kestro ZqjxwvEND "$last")" "$grep_last"
report "grep -c ZqjxwvEND" "$grep_last" "$grep_last"

# Instruction counts: steadier than CPU time on a busy machine.
command -v valgrind >/dev/null || exit 0
instructions() { # output file, then the job and its arguments
    out=$1
    shift
    "$@" valgrind -q --tool=callgrind --callgrind-out-file="$out" >/dev/null
    awk '/^(summary|totals):/ { print $2; exit }' "$out"
}
echo
printf '%-44s %15s %8s\n' job instructions ratio
ki=$(instructions "$work/cg.kestro" end_kestro)
li=$(instructions "$work/cg.less" end_less)
awk -v k="$ki" -v l="$li" 'BEGIN {
    printf "%-44s %15d %7.2fx\n%-44s %15d %7.2fx\n", "kestro --textbox, End, Enter", k, k / l,
        "less -n +G, q", l, 1 }'
[ "${SEARCH_CALLGRIND:-0}" = 1 ] || exit 0
si=$(instructions "$work/cg.search" search_kestro "$absent" 'w:\a')
gi=$(valgrind -q --tool=callgrind --callgrind-out-file="$work/cg.grep" grep -c "$absent" "$file" \
    >/dev/null || true; awk '/^(summary|totals):/ { print $2; exit }' "$work/cg.grep")
awk -v s="$si" -v g="$gi" 'BEGIN {
    printf "%-44s %15d %7.2fx\n%-44s %15d %7.2fx\n", "kestro / not found", s, s / g,
        "grep -c, not found", g, 1 }'
