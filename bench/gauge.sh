#!/bin/sh
# Whole-run figures for the gauge: 101 and 100,000 percentages piped at once into kestro --gauge
# and into a minimal curses program that draws the same bar for every line, in a pseudo-terminal.
# Prints the median of several runs, the time per line, the ratio of the two programs, and how
# long the writer took to hand over its lines (a gauge that keeps up lets it finish at once).
#   BUILD_DIR  build directory holding the kestro binary (default: build)
#   RUNS       runs per figure (default: 5)
set -e
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

c++ -O2 -std=c++20 bench/gauge_minimal.cpp -lncursesw -o "$work/gauge_minimal"
kestro="$PWD/$build/kestro"

now() { date +%s%N; }

# One run: the writer pipes the file into the command inside a pseudo-terminal; prints the whole
# run's and the writer's nanoseconds.
run_once() {
    start=$(now)
    script -qec "sh -c 'cat $1; date +%s%N > $work/writer_end' | $2" /dev/null >/dev/null
    end=$(now)
    echo "$((end - start)) $(($(cat "$work/writer_end") - start))"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The medians of the whole runs and of the writers' times, for the file piped into the command.
measure() {
    : >"$work/totals"
    : >"$work/writers"
    k=0
    while [ "$k" -lt "$runs" ]; do
        run_once "$1" "$2" >"$work/run"
        read -r total writer <"$work/run"
        echo "$total" >>"$work/totals"
        echo "$writer" >>"$work/writers"
        k=$((k + 1))
    done
    echo "$(median <"$work/totals") $(median <"$work/writers")"
}

for count in 101 100000; do
    awk -v n="$count" 'BEGIN { for (i = 0; i < n; i++) print i % 101 }' >"$work/lines$count"
    measure "$work/lines$count" "$kestro --gauge Working 10 40" >"$work/figures"
    read -r kestro_total kestro_writer <"$work/figures"
    measure "$work/lines$count" "$work/gauge_minimal" >"$work/figures"
    read -r minimal_total minimal_writer <"$work/figures"
    awk -v n="$count" -v kt="$kestro_total" -v kw="$kestro_writer" -v mt="$minimal_total" \
        -v mw="$minimal_writer" 'BEGIN {
        printf "%6d lines: kestro %8.2f ms (%7.3f us/line, writer done after %8.2f ms)\n", n, kt / 1e6, kt / n / 1e3, kw / 1e6
        printf "%6d lines: minimal %7.2f ms (%7.3f us/line, writer done after %8.2f ms)\n", n, mt / 1e6, mt / n / 1e3, mw / 1e6
        printf "%6d lines: ratio kestro / minimal %.2f\n", n, kt / mt
    }'
done
