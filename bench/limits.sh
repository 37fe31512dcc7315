#!/bin/sh
# Every whole-run benchmark in one run, so that the figures of one build can be read side by side:
# start-up, long lists, argument and configuration files, the text viewer, the tail box on a pipe,
# and the boxes with goals of their own (gauge, progress box, edit box, file selector).
#   BUILD_DIR  build directory configured with -DKESTRO_BENCH=ON and built (default: build)
#   QUICK=1    smaller inputs where a script takes a size (a 64 MiB file for the viewer, no
#              1,000,000-item curve for the lists, the plain curses progress box only for
#              20,000 lines)
set -e
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
export BUILD_DIR="$build"
[ -x "$build/kestro" ] || { echo "no $build/kestro: build first" >&2; exit 1; }
section() { printf '\n== %s\n' "$1"; }

section "start-up to a drawn info box"
sh bench/startup_limit.sh
section "lists of 100,000 items"
if [ -n "$QUICK" ]; then SIZES="1000 10000 100000" sh bench/lists.sh; else sh bench/lists.sh; fi
section "argument file and bindkey lines"
sh bench/parsing.sh "$build/kestro"
section "text viewer"
if [ -n "$QUICK" ]; then sh bench/textbox_limit.sh 64; else sh bench/textbox_limit.sh; fi
section "tail box on a named pipe"
sh bench/tailbox_pipe.sh
section "gauge"
sh bench/gauge.sh
section "progress box"
if [ -n "$QUICK" ]; then filter='Progressbox|CursesRefreshPerLine/20000/'; else filter='Progressbox|CursesRefreshPerLine'; fi
"$build/bench/kestro_bench" --benchmark_filter="$filter"
section "edit box"
sh bench/editbox.sh "$build/kestro"
section "file selector"
sh bench/fselect.sh "$build/kestro"
